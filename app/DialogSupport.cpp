/*
 * Gives dialogs their button captions in the chosen language from one caption table. It also
 * checks typed names and numbers, and shows the numbered message through ShowError when an input
 * is refused.
 */
#include "app/DialogSupport.h"

#include "app/platform/QtLanguage.h"
#include "model/DFehler.h"
#include "model/ElementNames.h"
#include "model/OBauteil.h"
#include "model/Settings.h"
#include "model/WireNames.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

namespace {

struct TButtonCaption {
    int Button;
    TCaption Caption;
};

// QMessageBox and QDialogButtonBox number their standard buttons alike.
const TButtonCaption buttonCaptions[] = {
    {QDialogButtonBox::Ok, {"&Ok", "&Ok", "&Ok"}},
    {QDialogButtonBox::Cancel, {"&Abbruch", "&Cancel", "&Annulla"}},
    {QDialogButtonBox::Yes, {"&Ja", "&Yes", "&Sì"}},
    {QDialogButtonBox::No, {"&Nein", "&No", "&No"}},
    {QDialogButtonBox::Close, {"S&chließen", "&Close", "C&hiudi"}},
    {QDialogButtonBox::Help, HelpButtonCaption},
};

// box.button yields nil for standard buttons the box lacks, so only the buttons present are
// captioned; both box types share this one template.
template <class TBox>
void CaptionStandardButtons(TBox& box, int language)
{
    for (const TButtonCaption& entry : buttonCaptions)
        if (QAbstractButton* button = box.button(static_cast<typename TBox::StandardButton>(entry.Button)))
            button->setText(Text(entry.Caption, language));
}

} // namespace

QPushButton* AddHelpButton(QDialogButtonBox& buttons)
{
    return buttons.addButton(Text(HelpButtonCaption), QDialogButtonBox::HelpRole);
}

QDialogButtonBox* ButtonRow(QDialogButtonBox::StandardButtons which, QWidget* parent)
{
    auto* row = new QDialogButtonBox(which, parent);
    CaptionStandardButtons(*row, Language);
    return row;
}

void CaptionButtons(QDialogButtonBox& row, int language) { CaptionStandardButtons(row, language); }
void CaptionButtons(QMessageBox& box) { CaptionStandardButtons(box, Language); }

void RefuseInput(int message, const std::string& elementName, const std::string& refused)
{
    BuildAborted = 0;
    ShowError(message, mkError, elementName, refused);
}

bool NetNameAccepted(const std::string& shownAs, const std::string& before, const std::string& typed, int bytes)
{
    if (!IsNetName(typed, bytes)) {
        RefuseInput(InvalidNameMessage, shownAs, typed);
        return false;
    }
    // A name left as it was passes even in the automatic shape; only a newly typed one draws the
    // hint.
    if (typed != before && IsAutoWireName(typed)) {
        BuildAborted = 0;
        ShowError(AutomaticShapeMessage, mkHint, shownAs, typed);
        return false;
    }
    return true;
}

bool NameAccepted(const TOBauteil& element, const std::string& name)
{
    if (AcceptableElementName(element, name))
        return true;
    const std::string refused = RefusedNameCharacter(name);
    // An empty result means no single character is to blame, so the message goes out without one;
    // otherwise the character is quoted.
    if (refused.empty())
        RefuseInput(InvalidNameMessage, element.Name);
    else
        RefuseInput(RefusedNameCharacterMessage, element.Name, "\"" + refused + "\"");
    return false;
}

std::optional<int> BoundedNumber(const QLineEdit* edit, int min, int max)
{
    bool ok = false;
    // Surrounding spaces are ignored and both bounds are inclusive: " 12 " within 1..12 gives 12,
    // while "12a" or 13 gives nothing.
    const int value = edit->text().trimmed().toInt(&ok);
    if (!ok || value < min || value > max)
        return std::nullopt;
    return value;
}

QDateTime FromDays(double days)
{
    const QDateTime origin(QDate(1899, 12, 30), QTime(0, 0));
    // Adding 0.5 rounds to the nearest millisecond for positive stamps: 1.5 days give 31 December
    // 1899, 12:00.
    return origin.addMSecs(static_cast<qint64>(days * 86400000.0 + 0.5));
}

QString DateText(double days) { return LanguageLocale(Language).toString(FromDays(days).date(), QLocale::ShortFormat); }
