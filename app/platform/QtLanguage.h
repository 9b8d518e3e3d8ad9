#pragma once
// Qt's own dialogs (files, printing, colours, fonts) and the formats of
// dates and numbers follow the language of the user interface.

#include <QLocale>

// The locale of a user-interface language (1 German, 2 English, 3 Italian).
QLocale LanguageLocale(int language);

// Loads Qt's translations for language in place of the previous ones and
// makes its locale the default; open windows get a language-change event.
// Without installed translations Qt's texts stay English.
void UseLanguageInQt(int language);
