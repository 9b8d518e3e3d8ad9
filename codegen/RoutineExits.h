#pragma once
// The ROM page a called routine returns with. A CALL leaves the page bits as
// the called code left them: a routine that ends in a jump into another page
// (a call vector, a tail jump into a driver routine on page 0) or that runs on
// across a page border returns with another page than its own. The emitter
// notes the returns, jumps and labels of a pass; after the pass the page each
// called routine returns with is worked out from them, and the calls of the
// next pass take it as the page after the call.

#include <cstdint>
#include <string>

// A return or table entry written here, with the tracked page.
void NoteReturnPage();
// A jump through PCL into a table written here: the routine returns from
// the table's RETLW, with the table's page, which the routine does not know.
void NoteTableJump();
// A GOTO to label written here; an empty label for a jump to an address
// the emitter cannot follow.
void NoteJumpPage(const std::string& label);
// label is called (directly or through its vector).
void NoteCalledLabel(const std::string& label);
// label written here; runOn: code before it can run on into it.
void NoteRoutineLabel(const std::string& label, bool runOn);

// The page a call of label returns with: ownPage until a pass has shown
// otherwise, -1 when it can return with more than one page or with one not
// known.
int32_t ReturnPageOf(const std::string& label, int32_t ownPage);

// Every pass notes anew; the pages worked out survive into the next pass.
void StartRoutineExitPass();

// A new vector to label returns with the pages label was found to return with.
void InheritReturnPages(const std::string& vector, const std::string& label);
// Works the pages out at the end of a pass; one that changed needs another.
void SettleRoutineExits();
// Every build starts without them.
void ClearRoutineExits();
