#pragma once
// Texts of the user interface in the three languages.

#include <string>

struct TCaption {
    const char* De;
    const char* En;
    const char* It;
};

// The text in the given language (1 German, 2 English, 3 Italian); German
// for any other value.
std::string Caption(const TCaption& caption, int language);
// The same in the current Language; German while none is chosen.
std::string Caption(const TCaption& caption);
