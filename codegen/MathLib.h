#pragma once
// The unsigned multiplication and division routines of the generated
// program (SYSMUL8..SYSMUL32, SYSDIV8..SYSDIV32). Operands and results pass
// through SYS_TMP1, SYS_TMP2, ..., lowest byte first; the calls are written
// by GenMul and GenDiv.

// Writes each routine whose requirement flag (NeedMul8 .. NeedDiv32) is set,
// all multiplications first, each in ascending width.
void WriteMathLibrary();
