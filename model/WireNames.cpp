#include "model/WireNames.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

bool IsAutoWireName(const std::string& name)
{
    if (name.size() < 2 || name[0] != 'S')
        return false;
    size_t i = 1;
    while (i < name.size() && IsDigit(name[i]))
        ++i;
    if (i == 1)
        return false;
    if (i == name.size())
        return true;
    return name[i] == '.' && i + 2 == name.size() && IsDigit(name[i + 1]);
}
