#pragma once
// Texts of the user interface in the three languages.

#include <string>

struct TCaption {
    const char* De;
    const char* En;
    const char* It;
};

// The text in the current Language; German while none is chosen.
std::string Caption(const TCaption& caption);
