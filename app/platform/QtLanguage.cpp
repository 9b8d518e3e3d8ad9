#include "app/platform/QtLanguage.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

QLocale LanguageLocale(int language)
{
    switch (language) {
    case 2: return QLocale(QLocale::English, QLocale::UnitedKingdom);
    case 3: return QLocale(QLocale::Italian, QLocale::Italy);
    default: return QLocale(QLocale::German, QLocale::Germany);
    }
}

namespace {

// Qt's texts in the language; nil for English, which Qt speaks already, or
// when the translations are not installed.
std::unique_ptr<QTranslator> QtTexts(int language)
{
    if (language == 2)
        return nullptr;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(LanguageLocale(language), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    return translator;
}

} // namespace

void UseLanguageInQt(int language)
{
    static std::unique_ptr<QTranslator> installed;
    if (installed)
        QCoreApplication::removeTranslator(installed.get());
    installed = QtTexts(language);
    if (installed)
        QCoreApplication::installTranslator(installed.get());
    QLocale::setDefault(LanguageLocale(language));
    // Delivered now: a dialog opened before the posted event arrived would
    // get Qt's captions back over its own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}
