// The directives at the top of the generated source: processor, ID
// locations, configuration, constants and the EQU lines of the RAM map.

#include "codegen/GEN.h"
#include "codegen/UQText.h"
#include "codegen/UQTextInternal.h"
#include "model/DeviceConfig.h"
#include "model/PicDevice.h"
#include "model/ProjectHeaders.h"
#include "model/RamAlloc.h"
#include "model/Timing.h"
#include "model/Utils.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

namespace {

// WriteConfiguration writes no more than this many words, however many the device reports.
constexpr int MaxMidRangeConfigWords = 5;
constexpr int Pic18ConfigPairs = 7;
constexpr uint16_t UnusedConfigWord = 0xFFFF;

// name carries its own trailing comma, or is empty for a lone word; the value follows in hex with
// the given digits and again in decimal after the semicolon.
void WriteConfigLine(const std::string& name, uint16_t value, int digits)
{
    WriteDirective("__CONFIG " + name + "H'" + HexText(value, digits) + "';" + std::to_string(value));
}

// PIC18: the words in pairs _CONFIG<n>L/H; a word left at 65535 does not exist.
void WritePic18Configuration()
{
    // gpasm also warns that __CONFIG is deprecated on PIC18 (212); the
    // directive is the one every other assembler of these sources knows.
    GenErrorlevel(-230);
    // Both levels are set back after the loop, in reverse order, so they hold only for the
    // configuration lines.
    GenErrorlevel(-212);
    for (int n = 1; n <= Pic18ConfigPairs; ++n) {
        // Pair n reads words 2n-1 and 2n: n = 1 gives words 1 and 2, n = 7 gives words 13 and 14.
        const uint16_t low = GetConfigWord(2 * n - 1);
        const uint16_t high = GetConfigWord(2 * n);
        if (low != UnusedConfigWord)
            WriteConfigLine("_CONFIG" + std::to_string(n) + "L,", low, 2);
        if (high != UnusedConfigWord)
            WriteConfigLine("_CONFIG" + std::to_string(n) + "H,", high, 2);
    }
    GenErrorlevel(212);
    GenErrorlevel(230);
}

// The names of the banks in which a RAM-map entry can be reached.
std::string BankText(int32_t bank)
{
    // On PIC18 and enhanced cores bank is a single bank number; on the others it is a bit mask of
    // banks.
    if (Core16Bit)
        return bank == Pic18AccessBank ? "ACCESS BANK" : std::to_string(bank);
    if (Core14BitEnh)
        return bank == EnhancedCommonBank ? "COMMON/CORE BANK" : "BANK " + std::to_string(bank);
    std::string banks;
    // Each set bit names a bank: a mask of 5 (binary 101) gives "BANK 0, 2".
    for (int b = 0; b < 31 && bank > 0; ++b) {
        if (bank & (1 << b))
            banks += (banks.empty() ? "" : ", ") + std::to_string(b);
    }
    return "BANK " + banks;
}

} // namespace

void WriteProcessorLines()
{
    // Kept for the linker call after the pass.
    SourceProcessorName = ProcessorNameOf(PicDevice.Name);
    WriteDirective("PROCESSOR " + SourceProcessorName);
    // gputils' device headers are named in lower case.
    const std::string include =
        PicDevice.IncludeFile.empty() ? "P" + SourceProcessorName + ".INC" : PicDevice.IncludeFile;
    // "16F887" without an include file gives "p16f887.inc".
    WriteDirective("INCLUDE \"" + LowerCase(include) + "\"");
    WriteDirective("RADIX DEC");
}

void WriteIdLocations()
{
    if (!ProjectInfo.VersionAsUserId)
        return;
    const TProjectSettings& p = ProjectSettings;
    // Named locations take one byte each; otherwise major and minor share one word and the build
    // number is left out, so 1.2 gives "__IDLOCS H'0102'".
    if (PicDevice.IdLocsNamed) {
        WriteDirective("__IDLOCS _IDLOC0,H'" + HexText(p.VersionMajor, 2) + "'");
        WriteDirective("__IDLOCS _IDLOC1,H'" + HexText(p.VersionMinor, 2) + "'");
        WriteDirective("__IDLOCS _IDLOC2,H'" + HexText(p.VersionBuild, 2) + "'");
    } else {
        WriteDirective("__IDLOCS H'" + HexText(p.VersionMajor, 2) + HexText(p.VersionMinor, 2) + "'");
    }
}

void WriteConfiguration()
{
    if (Core16Bit) {
        WritePic18Configuration();
        return;
    }
    // A device with a single word gets one unnamed __CONFIG line.
    if (PicDevice.ConfigWordCount < 2) {
        WriteConfigLine("", GetConfigWord(1), 4);
        return;
    }
    const int count = std::min<int>(PicDevice.ConfigWordCount, MaxMidRangeConfigWords);
    for (int i = 1; i <= count; ++i)
        WriteConfigLine("_CONFIG" + std::to_string(i) + ",", GetConfigWord(i), 4);
}

void WriteConstants()
{
    GenEmptyLine();
    GenComment("missing constants");
    GenEmptyLine();
    GenLine("ZERO\tEQU Z\t; ZERO-Flag");
    GenLine("CARRY\tEQU C\t; CARRY-Flag");
    GenLine("SYSTICKS\tEQU\t" + InstructionClockText());
    for (const TDeviceOption& option : DeviceOptions)
        if (option.Key == "C")
            GenLine(option.RegisterName + "\tEQU\t" + std::to_string(option.ConstantValue()) + ";" + option.OptionText);
    // The baseline core has no RETURN instruction, so the name is defined as RETLW 0.
    if (Core12Bit)
        WriteDirective("#DEFINE RETURN RETLW 0");
}

void WriteVariables()
{
    GenEmptyLine();
    GenComment("variable");
    GenEmptyLine();
    // The RAM map is only filled here, so it must come before the lines below read it.
    AllocateRam();
    const size_t last = LastRamMapIndex();
    for (size_t address = 0; address <= last; ++address) {
        const TRamMapEntry& entry = RamMap[address];
        if (entry.Free)
            continue;
        size_t start = 0;
        // Names holds the entry's names separated by semicolons, each given its own EQU at the
        // same address: "A;B" writes A and B, and an empty piece (as after a trailing ";") ends
        // the loop.
        while (start <= entry.Names.size()) {
            const size_t end = std::min(entry.Names.find(';', start), entry.Names.size());
            const std::string name = entry.Names.substr(start, end - start);
            if (name.empty())
                break;
            GenLine(name + "\tEQU " + std::to_string(address) + "\t; located in " + BankText(entry.BankMask));
            start = end + 1;
        }
    }
    GenEmptyLine();
}
