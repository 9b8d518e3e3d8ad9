#pragma once
// The outside assembler and linker that turn the generated source into the
// HEX file: their command lines, the files they leave beside the source and
// their runs through the process runner.

#include <optional>
#include <string>
#include <vector>

// One outside program run: working folder, program and its arguments.
struct TToolCall {
    std::string Folder;
    std::string Program;
    std::vector<std::string> Args;
};

// The files beside a source "<folder>/<stem>.asm".
std::string ErrorFileOf(const std::string& asmPath);  // "<stem>.err"
std::string ObjectFileOf(const std::string& asmPath); // "<stem>.o"
std::string HexFileOf(const std::string& asmPath);    // "<stem>.hex"
std::string ListingFileOf(const std::string& asmPath); // "<stem>.lst"

// The assembler run for a source, from the source's folder.
TToolCall AssemblerCall(const std::string& asmPath);
// The linker run, or nothing when no object file at least as new as the
// source lies beside it (absolute code has none).
std::optional<TToolCall> LinkerCall(const std::string& asmPath);

enum TAssembleResult : int {
    arNotStarted = 0, // the assembler could not be started (message 2)
    arErrors = 1,     // the error file holds messages, or the assembler failed
    arOk = 2,         // exit status 0 and the error file absent or empty
};

// Runs the assembler and waits for it. A stale error file is removed first,
// so only this run's messages are read afterwards.
TAssembleResult RunAssembler(const std::string& asmPath);
// Runs the linker when LinkerCall gives one and waits; its result is not
// judged. Result: the linker was started.
bool RunLinker(const std::string& asmPath);
