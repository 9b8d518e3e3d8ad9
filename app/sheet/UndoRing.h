#pragma once
// Undo: a ring of whole-plan snapshot files taken before every edit. While a
// macro's inside is edited the snapshots hold its inner plan and form a ring
// of their own, which ends when the macro sheet closes.

#include <cstdint>
#include <string>

constexpr int UndoRingSize = 100;

// The next slot of the ring, 0..99.
extern int32_t UndoIndex;

// "T4Save"slot".tmp", or "T4MCSave"slot".tmp" while a macro is edited.
std::string UndoFileName(int slot);

// Writes the current plan into the next slot. Neither the project's modified
// flag nor its dates, file name or password change; no snapshot holds the password.
void UndoSnapshot();
// Reloads the previous slot; false (and Undo disabled) when it does not exist.
// The project keeps its file name, password and dates.
bool UndoRestore();
// Deletes the snapshots of the current ring and starts it anew.
void UndoDeleteTempFiles();
// The Undo action can run.
bool UndoAvailable();

// The macro sheet opened: its own ring starts. Closed: the ring's files are
// deleted and the project's ring goes on where it stopped.
void UndoMacroSheetOpened();
void UndoMacroSheetClosed();
