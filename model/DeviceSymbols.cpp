#include "model/DeviceSymbols.h"

#include "model/PicDevice.h"
#include "model/Settings.h"
#include "model/Utils.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

// "p16f887.inc" for the PIC16F887, unless the device names its header.
std::string HeaderFileName()
{
    if (!PicDevice.IncludeFile.empty())
        return LowerCase(PicDevice.IncludeFile);
    std::string name = LowerCase(PicDevice.Name);
    if (name.starts_with("pic"))
        name = name.substr(3);
    return "p" + name + ".inc";
}

// gputils keeps its headers in share/gputils/header beside bin/ (or in
// header/ of a Windows installation).
std::string FindHeader(const std::string& file)
{
    std::vector<fs::path> folders;
    if (!ToolSettings.AssemblerPath.empty()) {
        const fs::path bin = fs::path(ToolSettings.AssemblerPath).parent_path();
        folders.push_back(bin.parent_path() / "share" / "gputils" / "header");
        folders.push_back(bin.parent_path() / "header");
        folders.push_back(bin / "header");
    }
    folders.push_back("/usr/share/gputils/header");
    folders.push_back("/usr/local/share/gputils/header");
    std::error_code ec;
    for (const fs::path& folder : folders)
        if (fs::is_regular_file(folder / file, ec))
            return (folder / file).string();
    return "";
}

// Every "NAME EQU value" of the header, upper case, sorted and each once.
std::vector<std::string> ReadHeaderSymbols(const std::string& path)
{
    std::set<std::string> symbols;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line.substr(0, line.find(';')));
        std::string name;
        std::string directive;
        if (words >> name >> directive && UpperCase(directive) == "EQU")
            symbols.insert(UpperCase(name));
    }
    return {symbols.begin(), symbols.end()};
}

// Every element's name is checked against the header: the header found for
// a device and assembler is remembered, so the folders are searched once.
const std::vector<std::string>& HeaderSymbols()
{
    static std::map<std::string, std::string> pathOf;
    static std::map<std::string, std::vector<std::string>> byHeader;
    const std::string file = HeaderFileName();
    const std::string key = ToolSettings.AssemblerPath + '\n' + file;
    auto known = pathOf.find(key);
    if (known == pathOf.end()) {
        const std::string path = FindHeader(file);
        // A header not found is looked for again: it may be installed meanwhile.
        if (path.empty()) {
            static const std::vector<std::string> none;
            return none;
        }
        known = pathOf.emplace(key, path).first;
    }
    auto it = byHeader.find(known->second);
    if (it == byHeader.end())
        it = byHeader.emplace(known->second, ReadHeaderSymbols(known->second)).first;
    return it->second;
}

} // namespace

bool IsDeviceHeaderSymbol(const std::string& name)
{
    const std::vector<std::string>& symbols = HeaderSymbols();
    return std::binary_search(symbols.begin(), symbols.end(), UpperCase(name));
}

std::string DeviceHeaderSymbolBeginning(const std::string& prefix)
{
    const std::vector<std::string>& symbols = HeaderSymbols();
    const auto first = std::lower_bound(symbols.begin(), symbols.end(), prefix);
    return first != symbols.end() && first->starts_with(prefix) ? *first : std::string();
}

namespace {

// ZERO and CARRY are the flags the writer defines for the older cores; the
// TMR0_H family holds timer 0's software high byte, which a net of that name
// would share unseen.
const char* const writerLabels[] = {"MAIN",          "CALIBRATION_VALUE", "EXITINT", "EXITRBIFINTERRUPT",
                                    "NORBIFINTERRUPT", "NOTIMERINTERRUPT", "NO_BOOT", "ZERO",
                                    "CARRY"};
const char* const writerFamilies[] = {"SYS_", "SYSMUL", "SYSDIV", "SYSCLEARRAM", "SYSTABJMP", "SYSTICKS",
                                      "START_PAGE_", "INTERNAL_", "TMR0_H"};

} // namespace

bool IsSourceWriterLabel(const std::string& name)
{
    const std::string upper = UpperCase(name);
    return std::any_of(std::begin(writerLabels), std::end(writerLabels), [&](const char* l) { return upper == l; }) ||
           std::any_of(std::begin(writerFamilies), std::end(writerFamilies),
                       [&](const char* f) { return upper.starts_with(f); });
}

std::string SourceWriterLabelBeginning(const std::string& prefix)
{
    if (IsSourceWriterLabel(prefix))
        return prefix;
    for (const std::span<const char* const> list : {std::span<const char* const>(writerLabels), std::span<const char* const>(writerFamilies)})
        for (const char* label : list)
            if (std::string_view(label).starts_with(prefix))
                return label;
    return "";
}
