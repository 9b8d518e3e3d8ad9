#pragma once
// State shared by the sheet editor, the storage and the elements while a plan
// is edited, loaded or generated.

#include <cstdint>
#include <string>

// Page of the active sheet window, -1 when none.
extern int CurrentPage;
// The sheet page that shows the inside of the macro being edited.
constexpr int MacroPage = 255;
// A macro's inner list is the current element list.
extern bool InMacro;
// Elements are being read into the current sheet (clipboard, undo).
extern bool PasteMode;
// 1 while the plan equals the saved file.
extern uint8_t ProjectUnchanged;
// Element type the next click on a sheet inserts; 0 for none.
extern int InsertType;
// The variable view's trial build runs; operand errors stay silent.
extern bool SilentBuild;
// The simulation is running.
extern bool SimRunning;
// A print job runs: elements draw for paper.
extern bool Printing;
// The element being checked or generated, followed by ": ".
extern std::string CurrentObjName;

// The sheet is 4000 by 4000 units.
constexpr int SheetSize = 4000;
