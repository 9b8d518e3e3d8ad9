/*
 * Reads an integer from text and clamps it into minimum..maximum, reporting the element's name
 * when the value was out of range.
 */
#include "model/Utils.h"

#include "model/DFehler.h"

int ClampWithMessage(const std::string& elementName, std::string_view text, int minimum, int messageAbove,
    int messageBelow, int maximum)
{
    // Text that does not parse yields minimum, which passes without a message.
    const int value = StrToIntDef(text, minimum);
    if (value < minimum) {
        ShowError(messageBelow, mkError, elementName);
        return minimum;
    }
    if (value > maximum) {
        ShowError(messageAbove, mkError, elementName);
        return maximum;
    }
    return value;
}
