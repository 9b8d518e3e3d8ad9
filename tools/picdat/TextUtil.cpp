/*
 * Trims, splits, case-folds and parses the text read from gputils' files. Each helper returns a
 * new string or vector and leaves its argument unchanged, and ParseNumber relies on StartsWith and
 * Upper to pick its base.
 */
#include "TextUtil.h"

#include <algorithm>
#include <cctype>
#include <charconv>

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    // last cannot be npos here, since first already found a non-blank character: " ab " gives
    // first 1 and last 2, so two characters are kept.
    return text.substr(first, last - first + 1);
}

std::string FirstWord(const std::string& text)
{
    const std::string trimmed = Trim(text);
    // When there is no blank, find_first_of returns npos and substr keeps the whole trimmed text.
    return trimmed.substr(0, trimmed.find_first_of(" \t"));
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        // Empty input yields one empty part, and a trailing separator yields an empty last part:
        // "a;" splits into "a" and "".
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

bool ParseNumber(const std::string& text, uint32_t& value)
{
    std::string digits = text;
    int base = 10;
    if (StartsWith(Upper(digits), "0X")) {
        digits = digits.substr(2);
        base = 16;
    } else if (StartsWith(Upper(digits), "H'") && digits.size() > 3 && digits.back() == '\'') {
        digits = digits.substr(2, digits.size() - 3);
        base = 16;
    }
    if (digits.empty())
        return false;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // Fails on any character left unparsed and on values that overflow uint32_t.
    return ec == std::errc() && ptr == digits.data() + digits.size();
}
