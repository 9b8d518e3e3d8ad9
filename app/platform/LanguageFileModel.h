#pragma once
// Qt's file dialog writes sizes and dates in the system's locale; through
// this model it writes them as the chosen user-interface language does
// ("128 byte", "13/12/26 19:53" in Italian).

class QFileDialog;

void ShowFileDetailsInLanguage(QFileDialog& dialog);
