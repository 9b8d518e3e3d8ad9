#pragma once
// Small text helpers for reading gputils' files.

#include <cstdint>
#include <string>
#include <vector>

std::string Trim(const std::string& text);
std::string FirstWord(const std::string& text);
std::vector<std::string> Split(const std::string& text, char separator);
std::string Upper(std::string text);
std::string Lower(std::string text);
// "0x1F", "H'001F'", "1Fh"-free decimal "31": the number forms gputils writes.
bool ParseNumber(const std::string& text, uint32_t& value);
bool StartsWith(const std::string& text, const std::string& prefix);
