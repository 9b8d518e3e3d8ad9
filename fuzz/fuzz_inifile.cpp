// Any bytes as a settings file: loading never crashes, a written key reads
// back as written after the rewrite, and lines the engine does not know
// survive it.
#include "FuzzCheck.h"
#include "ScratchFile.h"
#include "model/InfFiles.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

const std::string& ScratchFile()
{
    static const TScratchFile file("tovira-fuzz-ini");
    return file.Name();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& file = ScratchFile();
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    TInfFile ini;
    try {
        ini.IniLoad(file);
    } catch (const EInfFileError&) {
        return 0;
    }
    ini.IniReadString("Colors", "BackColor", "");
    ini.IniReadInteger("Umgebung", "FontHeight", -12);
    ini.IniReadBool("Umgebung", "Grid", false);
    const std::string before = ini.IniReadString("Windows", "Top", "none");
    ini.IniWriteString("Default", "FuzzKey", "value=with=equals");
    ini.IniFlushAndFree();

    ini.IniLoad(file);
    Check(ini.IniReadString("Default", "FuzzKey", "") == "value=with=equals");
    Check(ini.IniReadString("Windows", "Top", "none") == before);
    ini.IniFlushAndFree();
    return 0;
}
