#include "app/DialogSupport.h"

#include "model/DFehler.h"
#include "model/ElementNames.h"
#include "model/OBauteil.h"

#include <QLineEdit>

void RefuseInput(int message, const std::string& elementName)
{
    BuildAborted = 0;
    ShowError(message, mkError, elementName);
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
