/*
 * Generates a main-loop step that compares the output bit with its last level and, only when they
 * differ, stores the new level and increments a 16-bit count.
 */
#include "ChangeProbe.h"

#include "SourceProject.h"

#include "codegen/GEN.h"

void AddChangeProbe(const std::string& name, const std::string& output)
{
    TDeclaringElement& probe = AddElement(name, 3);
    probe.MainCode = [name, output] {
        GenMovlw(0, 0);
        GenBtfsc(output);
        GenMovlw(1, 0);
        GenXorwf(name + "_2", 0);
        GenBtfsc("STATUS,ZERO");
        GenGoto(name + "_SAME");
        GenXorwf(name + "_2", 1);
        GenIncf(name, 0, 1);
        GenBtfsc("STATUS,ZERO");
        GenIncf(name, 1, 1);
        GenLabel(name + "_SAME");
        CurBank = -1;
    };
}
