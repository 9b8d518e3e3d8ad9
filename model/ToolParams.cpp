/*
 * Expands the "$" words of a tool's parameter line into paths of the open project, then splits the
 * line into arguments. Replacement puts double quotes around a path that holds a blank.
 * SplitToolParams then keeps that path as one argument and drops the quotes.
 */
#include "model/ToolParams.h"

#include "model/ProjectHeaders.h"
#include "model/Utils.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

std::string ProjectFolder()
{
    std::string folder = std::filesystem::path(ProjectFileName).parent_path().string();
    // A parent that is the root already ends in the separator and gets none added.
    if (folder.empty() || folder.back() != std::filesystem::path::preferred_separator)
        folder += std::filesystem::path::preferred_separator;
    return folder;
}

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    // Case is folded byte by byte, so only single-byte letters match across case; multi-byte UTF-8
    // letters must match exactly.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// The file beside the project that path names when letter case is ignored,
// as the build wrote it ("$HEX" finds project.hex); path itself when it
// exists as written or no such file exists.
std::string ExistingSpelling(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path wanted(path);
    // The error_code overloads do not throw. A folder that cannot be read yields no entries, and
    // path comes back as written.
    if (std::filesystem::exists(wanted, error))
        return path;
    const std::string name = wanted.filename().string();
    // When several spellings exist, the first in directory order wins.
    for (const auto& entry : std::filesystem::directory_iterator(wanted.parent_path(), error))
        if (SameIgnoringCase(entry.path().filename().string(), name))
            return entry.path().string();
    return path;
}

std::string Replacement(const std::string& word)
{
    std::string path =
        word == "PATH" ? ProjectFolder() : ExistingSpelling(ExtractFileNameNoExt(ProjectFileName) + "." + word);
    if (path.find(' ') != std::string::npos)
        path = '"' + path + '"';
    return path;
}

} // namespace

std::string ExpandToolParams(std::string_view text)
{
    std::string result;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '$') {
            result += text[i++];
            continue;
        }
        // The word runs to the next blank only, so "$HEX," takes "HEX," with its comma as the
        // extension.
        const size_t end = std::min(text.find(' ', i + 1), text.size());
        const std::string word(text.substr(i + 1, end - i - 1));
        // An empty word means the "$" stood before a blank or at the end.
        result += word.empty() ? "$" : Replacement(word);
        i = end;
    }
    return result;
}

std::vector<std::string> SplitToolParams(std::string_view line)
{
    std::vector<std::string> args;
    std::string current;
    bool inWord = false;
    bool quoted = false;
    for (const char c : line) {
        // A quote marks a word even with nothing between the quotes: a "" b gives three arguments,
        // the middle one empty.
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (c == ' ' && !quoted) {
            if (inWord)
                args.push_back(current);
            current.clear();
            inWord = false;
        } else {
            current += c;
            inWord = true;
        }
    }
    if (inWord)
        args.push_back(current);
    return args;
}
