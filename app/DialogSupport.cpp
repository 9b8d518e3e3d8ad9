#include "app/DialogSupport.h"

#include "model/DFehler.h"

#include <QLineEdit>

void RefuseInput(int message, const std::string& elementName)
{
    BuildAborted = 0;
    ShowError(message, mkError, elementName);
}

std::optional<int> BoundedNumber(const QLineEdit* edit, int min, int max)
{
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok);
    if (!ok || value < min || value > max)
        return std::nullopt;
    return value;
}
