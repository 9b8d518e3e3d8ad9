#include "model/ToolParams.h"

#include "model/ProjectHeaders.h"
#include "model/Utils.h"

#include <algorithm>
#include <filesystem>

namespace {

std::string ProjectFolder()
{
    std::string folder = std::filesystem::path(ProjectFileName).parent_path().string();
    if (folder.empty() || folder.back() != std::filesystem::path::preferred_separator)
        folder += std::filesystem::path::preferred_separator;
    return folder;
}

std::string Replacement(const std::string& word)
{
    std::string path = word == "PATH" ? ProjectFolder() : ExtractFileNameNoExt(ProjectFileName) + "." + word;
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
        const size_t end = std::min(text.find(' ', i + 1), text.size());
        const std::string word(text.substr(i + 1, end - i - 1));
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
