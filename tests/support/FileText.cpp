/*
 * Binary mode keeps line endings exactly as stored.
 */
#include "support/FileText.h"

#include <fstream>
#include <iterator>

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
