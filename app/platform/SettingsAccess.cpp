/*
 * Loads the program's settings file, runs work on it, then flushes and frees it; an EInfFileError
 * from any of these steps becomes hint 7.
 */
#include "app/platform/SettingsAccess.h"

#include "model/DFehler.h"
#include "model/SettingsFile.h"

bool WithSettingsFile(const std::function<void(TInfFile&)>& work)
{
    try {
        TInfFile ini;
        ini.IniLoad(GetProgramIniName());
        work(ini);
        ini.IniFlushAndFree();
        return true;
    } catch (const EInfFileError&) {
        ShowError(7, mkHint, GetProgramIniName());
        return false;
    }
}
