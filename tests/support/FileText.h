#pragma once

#include <string>

// The whole content of a file as it lies on disk; empty when it cannot be read.
std::string FileText(const std::string& path);
