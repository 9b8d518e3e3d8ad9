#pragma once
// What every property dialog shares: captions in the current language and
// the refusal of an input with its numbered message.

#include "model/Captions.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QString>

#include <optional>
#include <string>

class QLineEdit;
class QMessageBox;
class QPushButton;
class TOBauteil;

inline QString Text(const TCaption& caption) { return QString::fromStdString(Caption(caption)); }
// The same in the given language (a dialog previewing another one).
inline QString Text(const TCaption& caption, int language)
{
    return QString::fromStdString(Caption(caption, language));
}

inline constexpr TCaption HelpButtonCaption{" &Hilfe", "&Help", "Ai&uto"};
// The dialog's Help button: the help system opens the topic of the dialog it sits in.
QPushButton* AddHelpButton(QDialogButtonBox& buttons);

// A row of standard buttons (OK, Cancel, Yes, No, Help, Close) with their
// captions in the current language: every dialog gets its buttons here, so
// none is left with Qt's English texts.
QDialogButtonBox* ButtonRow(QDialogButtonBox::StandardButtons which, QWidget* parent = nullptr);
// Captions the row's standard buttons anew in language (a dialog previewing
// another language).
void CaptionButtons(QDialogButtonBox& row, int language);
// The same captions for the buttons of a message box.
void CaptionButtons(QMessageBox& box);

// Shows the message for a refused input (with what was refused, when given).
// The dialog stays open, so the message is shown even while an aborted build
// silences others.
void RefuseInput(int message, const std::string& elementName, const std::string& refused = "");

// Whether name may become the element's name; a name the generated source
// cannot carry is refused with message 14 naming the element, or with
// message 542 that also names the character names do not allow.
bool NameAccepted(const TOBauteil& element, const std::string& name);

// Whether a net name typed in the pin or node dialog may be taken: a name
// the generated source cannot carry is refused with message 14, and a new
// name of the automatic shape (S1, S1.0), which the next tidy-up would clear
// or renumber, gets hint 597; both name the element as shownAs. bytes: the
// net's width.
bool NetNameAccepted(const std::string& shownAs, const std::string& before, const std::string& typed, int bytes);

// The edit's text as a whole number within min..max, or nothing.
std::optional<int> BoundedNumber(const QLineEdit* edit, int min, int max);

// A project time stamp (days since 30 December 1899, time as fraction) as date and time.
QDateTime FromDays(double days);
// Its date in the short date format of the user-interface language.
QString DateText(double days);
