#include "PlanCompile.h"

#include "codegen/CompileDriver.h"
#include "codegen/GEN.h"
#include "model/DFehler.h"
#include "model/RamAlloc.h"

#include <fstream>
#include <sstream>

std::string CompilePlanSource(const std::string& path)
{
    AllocateRam();
    AsmFileName = path;
    CreateSource();
    if (BuildAborted)
        return "";
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
