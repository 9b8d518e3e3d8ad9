#include "model/DeviceSymbols.h"

#include "model/PicDevice.h"
#include "model/Settings.h"
#include "model/Utils.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <span>
#include <sstream>
#include <string_view>
#include <unordered_set>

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

// Every "NAME EQU value" of the header, upper case.
std::unordered_set<std::string> ReadHeaderSymbols(const std::string& path)
{
    std::unordered_set<std::string> symbols;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line.substr(0, line.find(';')));
        std::string name;
        std::string directive;
        if (words >> name >> directive && UpperCase(directive) == "EQU")
            symbols.insert(UpperCase(name));
    }
    return symbols;
}

const std::unordered_set<std::string>& HeaderSymbols()
{
    static std::map<std::string, std::unordered_set<std::string>> byHeader;
    const std::string path = FindHeader(HeaderFileName());
    auto it = byHeader.find(path);
    if (it == byHeader.end())
        it = byHeader.emplace(path, path.empty() ? std::unordered_set<std::string>{} : ReadHeaderSymbols(path)).first;
    return it->second;
}

} // namespace

bool IsDeviceHeaderSymbol(const std::string& name) { return HeaderSymbols().contains(UpperCase(name)); }

std::string DeviceHeaderSymbolBeginning(const std::string& prefix)
{
    std::string first;
    for (const std::string& symbol : HeaderSymbols())
        if (symbol.starts_with(prefix) && (first.empty() || symbol < first))
            first = symbol;
    return first;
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
