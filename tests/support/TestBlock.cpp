/*
 * Gate-typed test block with one pin per listed kind, inputs on the left edge and outputs on the
 * right. It records each rename in Renames and reports Follows as its followed names when Follows
 * is set.
 */
#include "support/TestBlock.h"

TTestBlock::TTestBlock(int x, int y, std::vector<uint8_t> inputs, std::vector<uint8_t> outputs)
    : TOBauteil(nullptr, x, y)
{
    Typ = otGatter;
    Prefix = "LG";
    Name = "LG";
    // Pins are 10 units apart from y 10. For example, two inputs sit at (10,10) and (10,20).
    int row = 10;
    for (uint8_t kind : inputs) {
        new TOAnschluss(this, 10, row, kind, psLeft, otInput, "I");
        row += 10;
    }
    row = 10;
    for (uint8_t kind : outputs) {
        new TOAnschluss(this, Width - 10, row, kind, psRight, otOutput, "Q");
        row += 10;
    }
}

void TTestBlock::NameChanged(const std::string& oldName, const std::string& newName)
{
    Renames.emplace_back(oldName, newName);
}

bool TTestBlock::FollowedNames(std::vector<std::string>& names) const
{
    // Leaves names untouched and returns false when Follows is unset.
    if (Follows)
        names = *Follows;
    return Follows.has_value();
}

TOAnschluss* TTestBlock::Pin(int index) const
{
    // Children are counted in creation order, inputs first. With two inputs, Pin(2) is the first
    // output; an index past the end gives null.
    TOBauteil* child = FirstChild;
    while (child && index-- > 0)
        child = child->NextSibling;
    return static_cast<TOAnschluss*>(child);
}
