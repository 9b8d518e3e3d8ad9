// The A/D read on devices whose analog selects are ANCON registers: the
// channel's bit must end analog, and the header says which way round that
// is (PCFG<n> on the J parts: 1 is digital; ANSEL<n> elsewhere: 1 is
// analog). gpsim models none of these parts, so the source and the
// assembled listing are read.

#include <gtest/gtest.h>

#include "DeviceSweep.h"
#include "SourceProject.h"
#include "codegen/GEN.h"
#include "model/PicDevice.h"
#include "support/PicSim.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace {

using Lines = std::vector<std::string>;

Lines Routine(int n) { return TSourceProject::Section("READ_AN" + std::to_string(n) + ":", "\tRETURN"); }

// The routine's lines that write an ANCON register, bank lines left out.
Lines AnconLines(int n)
{
    Lines found;
    for (const std::string& line : Routine(n))
        if (line.find("ANCON") != std::string::npos || line.find("ADSHR") != std::string::npos)
            found.push_back(line);
    return found;
}

std::string HeaderOfLoadedDevice()
{
    std::string header = PicDevice.IncludeFile.empty() ? "p" + PicDevice.Name.substr(3) + ".inc" : PicDevice.IncludeFile;
    std::transform(header.begin(), header.end(), header.begin(), [](unsigned char c) { return std::tolower(c); });
    return "/usr/share/gputils/header/" + header;
}

// "ANCON0,3" -> the names the header gives bit 3 of ANCON0.
std::map<std::string, std::vector<std::string>> AnconBitNames(const std::string& headerPath)
{
    std::ifstream in(headerPath);
    const std::regex section(R"(^;-----\s*(ANCON[0-2]) Bits)");
    const std::regex bit(R"(^(\w+)\s+EQU\s+H'000([0-7])')");
    std::map<std::string, std::vector<std::string>> names;
    std::string reg;
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(";-----"))
            reg = std::regex_search(line, m, section) ? m[1].str() : "";
        else if (!reg.empty() && std::regex_search(line, m, bit))
            names[reg + "," + m[2].str()].push_back(m[1].str());
    }
    return names;
}

// The channels below 24 (those ANCON0..2 hold) that the loaded device has.
std::vector<int> AnconChannels()
{
    std::vector<int> channels;
    for (int n = 0; n < 24; ++n)
        if (!PicDevice.AdcAdcon0Bits[static_cast<size_t>(n)].empty())
            channels.push_back(n);
    return channels;
}

bool Has(const Lines& lines, const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

} // namespace

// The assembled word of the listing line whose instruction is text
// ("BCF ANCON0,2"); empty when no line has it.
std::string ListedWord(const std::string& listing, const std::string& text)
{
    const std::regex line(R"(^[0-9A-F]{6}\s+([0-9A-F]{4})\s.*\s)" + text + R"((,|\s|$))");
    std::istringstream in(listing);
    std::smatch m;
    for (std::string l; std::getline(in, l);)
        if (std::regex_search(l, m, line))
            return m[1].str();
    return {};
}

// The 18F46J50's AN2 is bit PCFG2 of ANCON0: the read clears it, and the
// assembled word is a BCF (0x9xxx), not a BSF (0x8xxx). The 18F87J50
// reaches ANCON0 only with WDTCON,ADSHR set, as ADCON1 lies at the same
// address; a K part (ANSEL<n>) still sets its bit.
TEST(AdcAncon, JPartsClearTheChannelsPcfgBitAndReachItBehindAdshr)
{
    struct TRow {
        const char* Device;
        int Channel;
        const char* Write; // the ANCON write as listed
        Lines Expected;    // the routine's ANCON and ADSHR lines
    };
    const TRow rows[] = {
        {"PIC18F46J50", 2, "BCF ANCON0,2", {"\tBCF ANCON0,2"}},
        {"PIC18F26J50", 9, "BCF ANCON1,1", {"\tBCF ANCON1,1"}},
        {"PIC18F87J50", 3, "BCF ANCON0,3", {"\tBSF WDTCON,ADSHR,A", "\tBCF ANCON0,3,A", "\tBCF WDTCON,ADSHR,A"}},
        {"PIC18F46K80", 2, "BSF ANCON0,2", {"\tBSF ANCON0,2"}},
    };
    for (const TRow& row : rows) {
        TSourceProject project(row.Device);
        ASSERT_TRUE(project.Loaded()) << row.Device;
        AddAdcUser(row.Channel, 2);
        project.Generate();
        EXPECT_EQ(AnconLines(row.Channel), row.Expected) << row.Device;
        const TAssembly assembly = TPicSim().Assemble(AsmFile);
        ASSERT_TRUE(assembly.Ok) << row.Device << assembly.Errors;
        const std::string word = ListedWord(assembly.Listing, row.Write);
        ASSERT_EQ(word.size(), 4u) << row.Device << ": " << row.Write;
        EXPECT_EQ(word[0], std::string(row.Write).starts_with("BCF") ? '9' : '8') << row.Device << ": " << word;
    }
}

// Every device of PIC.DAT whose A/D read writes ANCON: for each of its
// channels the bit written is the one the header names after that channel,
// cleared when the name is PCFG<n> and set when it is ANSEL<n>, and the
// source assembles.
TEST(AdcAncon, EveryAnconDeviceMakesEachChannelAnalogAsItsHeaderNamesTheBit)
{
    int devices = 0;
    for (const std::string& name : OfferedDevices()) {
        TSourceProject project(name);
        if (!project.Loaded() || !PicDevice.HasAdc || !PicDevice.AdcPerChannelAncon)
            continue;
        ++devices;
        const std::vector<int> channels = AnconChannels();
        for (const int n : channels)
            AddAdcUser(n, 2);
        project.Generate();
        const auto bitNames = AnconBitNames(HeaderOfLoadedDevice());
        const std::regex write(R"(^\t(BSF|BCF) (ANCON[0-2],[0-7])(,\w+)?$)");
        for (const int n : channels) {
            int writes = 0;
            std::smatch m;
            for (const std::string& line : AnconLines(n)) {
                if (!std::regex_match(line, m, write))
                    continue;
                ++writes;
                const auto names = bitNames.find(m[2].str());
                const Lines none;
                const Lines& named = names == bitNames.end() ? none : names->second;
                const bool pcfg = Has(named, "PCFG" + std::to_string(n));
                const bool ansel = Has(named, "ANSEL" + std::to_string(n));
                EXPECT_TRUE(pcfg || ansel) << name << " AN" << n << ": " << line << " is not the channel's bit";
                EXPECT_EQ(m[1].str(), pcfg ? "BCF" : "BSF") << name << " AN" << n << ": " << line;
            }
            EXPECT_EQ(writes, 1) << name << " AN" << n;
        }
        const TAssembly assembly = TPicSim().Assemble(AsmFile);
        EXPECT_TRUE(assembly.Ok) << name << assembly.Errors;
    }
    EXPECT_GT(devices, 60);
}
