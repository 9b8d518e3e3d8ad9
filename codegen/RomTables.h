#pragma once
// Constant tables in program memory: runs of RETLW that a computed jump
// enters (the table jump, the LCD driver's text fetch, the copy block).
//
// On the 12-bit core a write to PCL clears address bit 8, so a table must
// lie whole in the first 256 words of a page. There the tables written after
// the main loop are placed largest first, each into the first free half of a
// page behind the code that holds it, so their order in the plan does not
// matter. A table with no room there is written, from the next pass on, at
// the start of a page the code enters by a jump over the page's tables (or
// reaches right between two elements, then jumping over them), or else of
// page 0, in front of all code, or else of a page the code runs across
// inside an element's code, which then breaks there (see PageBreaks.h). The
// tables at one page's start are written smallest first, so the plan's order
// does not decide which one loses its place when the room there shrinks.

#include <cstdint>
#include <functional>
#include <string>

class TOBauteil;

// An element that keeps tables in program memory.
class TRomTableOwner {
public:
    virtual ~TRomTableOwner() = default;
    // Writes each of the element's tables through GenRomTable.
    virtual void GenRomTables() = 0;
};

// One table of the given program words: its label, then writeBody's RETLW
// run. Written only in the section the table is placed in (see above); a
// message that it cannot be reached names it "TABLE <label>".
void GenRomTable(const std::string& label, int32_t words, const std::function<void()>& writeBody);

// GenRomTables of the element when it owns tables, as the element's code.
void WriteRomTablesOf(TOBauteil& element);

// The 12-bit core: the tables placed at the start of page 0, right after
// the jump at the start of the program.
void WriteProgramStartTables();
// The 12-bit core: every table not placed at a page's start, right after
// the main loop (see above). Other cores write their tables in list order.
void WriteTablesAfterMain();
// Whether tables are placed at the start of the page, and writes them there
// (pages from 1 on: where the code jumps to the page's start label). spill:
// the words the jump over them may take past the page's start.
bool HasPageStartTables(uint32_t page);
void WritePageStartTables(uint32_t page, int32_t spill);
// The 12-bit core: code reached the page's start right between two
// elements' code, in this pass: tables may go there too, the code then
// jumps over them (spill: the words the jump may take).
void OfferPageStart(uint32_t page, int32_t spill);
bool PageStartOffered(uint32_t page);
// Code ran across the page's start inside an element's code in this pass:
// tables go there only where no other page start holds them, the code then
// breaks in front of the page's start to jump over them.
void OfferPageBreak(uint32_t page);

// Every pass writes each table once; every build starts with all tables
// after the main loop.
void StartRomTablePass();
void ClearRomTablePlaces();
