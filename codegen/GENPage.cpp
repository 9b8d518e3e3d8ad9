// ROM page selection, the tracked page and the start of code on a new page.

#include "codegen/GEN.h"
#include "codegen/GENInternal.h"
#include "codegen/PageBreaks.h"
#include "codegen/PartPlacement.h"
#include "codegen/RomTables.h"
#include "model/PicDevice.h"

int32_t CurPage = -1;
int32_t CurPA0 = -1;
int32_t CurPA1 = -1;

TPartPlacement PartPlacement = TPartPlacement::MoveToPage;

namespace {
int32_t MoveWords = 0;
int32_t FillWords = 0;
bool CurrentPageDue = false;
} // namespace

int32_t PageFillWords() { return FillWords; }

int32_t PartMoveWords() { return MoveWords; }

void StartPageFills() { FillWords = 0; }

int32_t GenPageOf(int32_t address)
{
    const int32_t size = WordsPerPage();
    return size > 0 ? address / size : 0;
}

namespace {

void WritePageBit(int bit, int value, int32_t page)
{
    static const char* const midRange[2] = {"PCLATH,3", "PCLATH,4"};
    static const char* const baseline[2] = {"STATUS,PA0", "STATUS,PA1"};
    const std::string operand = Core12Bit ? baseline[bit] : midRange[bit];
    EmitInstruction((value ? "BSF " : "BCF ") + operand, "; Page " + std::to_string(page), 1);
}

// Page bits of the 12- and 14-bit cores (STATUS,PA0/PA1 or PCLATH bits 3 and 4).
void SelectPageBits(int32_t page)
{
    if (CurPage == -1) {
        CurPA0 = -1;
        CurPA1 = -1;
    }
    if (PicDevice.RomPages == 2) {
        if (page > 1)
            return;
        if (CurPA0 != page)
            WritePageBit(0, page, page);
        CurPA0 = page;
        CurPage = page;
        return;
    }
    if (page > 3)
        return;
    const int bit0 = page & 1;
    const int bit1 = page >> 1;
    if (CurPA0 != bit0)
        WritePageBit(0, bit0, page);
    if (CurPA1 != bit1)
        WritePageBit(1, bit1, page);
    CurPA0 = bit0;
    CurPA1 = bit1;
    CurPage = page;
}

void SelectPage(int32_t target)
{
    const int32_t page = GenPageOf(target);
    if (Core14BitEnh) {
        if (page != CurPage)
            GenMovlp((target >> 8) & 0xFF);
        CurPage = page;
    } else if (Core16Bit) {
        // CALL and GOTO reach all of program memory. Only a write of PCL
        // reads PCLATU, and each such jump sets it from the full address; a
        // selection here would also overwrite the W that a called table read
        // returns.
        CurPage = page;
    } else {
        SelectPageBits(page);
    }
}

} // namespace

void GenPageSelect(int32_t target)
{
    CurrentPageDue = false;
    if (!PageSwitching)
        return;
    // After a skip the page bits go in front of it, so the skip still guards
    // the jump.
    WriteBeforeSkips([target] { SelectPage(target); });
}

void GenSelectCurrentPageLater()
{
    if (Core12Bit && PageSwitching)
        CurrentPageDue = true;
    else
        GenPageSelect(ProgramCounter);
}

void GenSettlePage()
{
    if (CurrentPageDue)
        GenPageSelect(ProgramCounter);
}

void GenUpdatePage(int32_t address)
{
    CurPage = GenPageOf(address);
    if (CurPage <= 3) {
        CurPA0 = CurPage & 1;
        CurPA1 = (CurPage >> 1) & 1;
    }
}

void GenForgetPage()
{
    CurrentPageDue = false;
    CurPage = -1;
    CurPA0 = -1;
    CurPA1 = -1;
}

std::string PageStartLabel(uint32_t page) { return "START_PAGE_" + std::to_string(page); }

int32_t GenPageJumpWords() { return PicDevice.RomPages > 2 ? 3 : 2; }

void GenJumpOverPageStart(uint32_t page, bool jump)
{
    const int32_t target = static_cast<int32_t>(page) * WordsPerPage();
    const std::string label = PageStartLabel(page);
    // Code runs on into the new page without touching the page bits, so they
    // are set here: by the jump over a gap long enough for it, otherwise in
    // front of the filling. Tables at the page's start are always jumped over.
    // The spill: what the jump may take past the page's start, where its
    // tables would begin.
    const TPageStartWriting writing(page);
    const int32_t spill = ProgramCounter + GenPageJumpWords() - target;
    if (HasPageStartTables(page) || target - ProgramCounter > GenPageJumpWords()) {
        if (jump)
            GenGoto(label);
    } else {
        GenPageSelect(target);
    }
    while (ProgramCounter < target) {
        GenNop();
        ++FillWords;
    }
    WritePageStartTables(page, spill);
    GenEmptyLine();
    GenLabel(label);
    GenUpdatePage(ProgramCounter);
}

void GenPageStart(uint32_t page)
{
    MoveWords = 0;
    // A page the device does not have is never started (it would only fill
    // memory with NOPs); the compile driver reports the overflow. PIC18 jumps
    // and calls reach every page, so its code runs on across page borders.
    if (!PageSwitching || Core16Bit || page >= PicDevice.RomPages)
        return;
    // Code running on may reach a later page's start right between two parts.
    if (Core12Bit && PartPlacement == TPartPlacement::RunOn)
        page = static_cast<uint32_t>(GenPageOf(ProgramCounter));
    const int32_t target = static_cast<int32_t>(page) * WordsPerPage();
    // Code that reached the page's start right between two elements may be
    // jumped over tables there, as if it had started the page itself.
    if (Core12Bit && page > 0 && ProgramCounter == target) {
        OfferPageStart(page, GenPageJumpWords());
        if (HasPageStartTables(page))
            GenJumpOverPageStart(page, true);
        return;
    }
    if (static_cast<int64_t>(page) <= GenPageOf(ProgramCounter))
        return;
    // The filling in front of the page's start; its tables stay there anyway.
    MoveWords = target - ProgramCounter;
    GenJumpOverPageStart(page, true);
}
