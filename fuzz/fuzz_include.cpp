// The include-file translator over any bytes, on each core with bank and
// page switching on: no crash, no hang, and no output line beyond the limit.
#include "codegen/GEN.h"
#include "codegen/IncludeTranslator.h"
#include "model/PicDevice.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void SelectCore(uint8_t choice)
{
    Core12Bit = choice % 4 == 0;
    Core14Bit = choice % 4 == 1;
    Core14BitEnh = choice % 4 == 2;
    Core16Bit = choice % 4 == 3;
    BankSwitching = true;
    PageSwitching = !Core16Bit;
    PicDevice.RomPages = (choice & 4) ? 4 : 2;
    PicDevice.WordsPerPage = Core12Bit ? 512 : 2048;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    SelectCore(data[0]);
    GenOpenAsmFile();
    GenClearLabels();
    GenClearRenames();
    ProgramCounter = 0;
    CurBank = -1;
    CurPage = -1;
    IncLabelPrefix = (data[0] & 8) ? "EOB_" : "";
    TranslateIncludeText(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), "fuzz.inc");
    size_t start = 0;
    for (size_t end; (end = AsmFile.find("\r\n", start)) != std::string::npos; start = end + 2)
        if (end - start > IncludeOutputLimit + 8)
            std::abort();
    if (ProgramCounter < 0)
        std::abort();
    return 0;
}
