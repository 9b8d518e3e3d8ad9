#pragma once
// The steps of the build after the source is written: the assembler and
// linker runs judged by the files they leave, and the project's build number.

#include <string>

enum TAssembleOutcome : int {
    aoNotStarted = 0, // the assembler could not be started (message 2)
    aoErrorFile = 1,  // the error file beside the source holds messages
    aoNoHexFile = 2,  // no fresh HEX file although no message came (message 85)
    aoHexFile = 3,    // exit status 0, error file empty or absent, fresh HEX file
    aoStackTooDeep = 4, // assembled, but its calls overflow the stack (message 595): HEX removed
};

// Removes the HEX and error files of an earlier run, runs the assembler
// and, after a clean run, the linker, and judges what they left. A crashed
// assembler or one that wrote no HEX file is never a success, nor a program
// whose calls go deeper than the device's stack.
TAssembleOutcome AssembleAndLink(const std::string& asmPath);

// Whether the file exists and holds at least one byte.
bool FileHasContent(const std::string& path);

// With the project's auto increment on: build + 1, carrying into minor when
// it wraps to 0 (minor wraps silently; major never changes). The project
// is marked modified, so the raised number is saved with it.
void RaiseBuildNumber();
