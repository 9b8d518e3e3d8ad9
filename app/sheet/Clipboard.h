#pragma once
// The clipboard behind the Copy, Cut and Insert actions: one file holding the selected elements of the current sheet
// and the wires among them, in the element stream of the project file.
// A paste lands on the current sheet, selected, and uses the file up.

#include <string>

// "T4cut.tmp" in this program's scratch folder.
std::string ClipboardFileName();

// Writes the selected elements of the current page and the links among them;
// the selection is cleared afterwards unless a cut is running. Result: the
// clipboard file was written (a failure is reported).
bool ClipboardCopy();
// Snapshot, copy, then the copied elements are deleted; nothing is deleted
// when the copy failed.
void ClipboardCut();
// Reads the clipboard onto the current page and deletes the file. A paste
// holding types not allowed on this sheet is taken back whole (message 79).
void ClipboardPaste();
