/*
 * Writes CleanUp.bat beside the project file, a batch of del commands for the build products and
 * IDE files, only when it is absent.
 */
#include "codegen/SideFiles.h"

#include "codegen/SideFilesCommon.h"
#include "model/ProjectHeaders.h"

void WriteCleanUpBat()
{
    if (!SideFilesWanted())
        return;
    static const std::vector<std::string> lines = {"del *.asm", "del *.cod", "del *.cof", "del *.o",
        "del *.hex", "del *.lst", "del *.err", "del *.mcs", "del *.wtch", "del *.xwatch", "del *.mcp",
        "del *.bak", "del *.bat"};
    WriteNewTextLines(SideFileNames(ProjectFileName).Folder + "CleanUp.bat", lines, teCp1252);
}
