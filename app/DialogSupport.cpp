#include "app/DialogSupport.h"

#include "model/DFehler.h"
#include "model/ElementNames.h"
#include "model/OBauteil.h"
#include "model/WireNames.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QLocale>

QPushButton* AddHelpButton(QDialogButtonBox& buttons)
{
    return buttons.addButton(Text(HelpButtonCaption), QDialogButtonBox::HelpRole);
}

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
    RefuseInput(InvalidNameMessage, element.Name);
    return false;
}

std::optional<int> BoundedNumber(const QLineEdit* edit, int min, int max)
{
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok);
    if (!ok || value < min || value > max)
        return std::nullopt;
    return value;
}

QDateTime FromDays(double days)
{
    const QDateTime origin(QDate(1899, 12, 30), QTime(0, 0));
    return origin.addMSecs(static_cast<qint64>(days * 86400000.0 + 0.5));
}

QString DateText(double days) { return QLocale::system().toString(FromDays(days).date(), QLocale::ShortFormat); }
