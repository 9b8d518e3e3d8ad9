#pragma once
// A small block type for tests of the element base: a body with bit or byte
// pins, that remembers every rename it hears of.

#include "model/OAnschluss.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

class TTestBlock : public TOBauteil, public TNameListener {
public:
    // inputs/outputs: the kinds of the pins on the left and right edge.
    TTestBlock(int x, int y, std::vector<uint8_t> inputs = {pkBit}, std::vector<uint8_t> outputs = {pkBit});

    void NameChanged(const std::string& oldName, const std::string& newName) override;
    bool FollowedNames(std::vector<std::string>& names) const override;

    TOAnschluss* Pin(int index) const; // children in order: inputs first
    std::vector<std::pair<std::string, std::string>> Renames;
    // The names it follows; unset: it hears of every rename.
    std::optional<std::vector<std::string>> Follows;
};
