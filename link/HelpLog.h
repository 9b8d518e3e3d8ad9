#pragma once
// The help debug log: switched on by a file "debug.debug" in the program
// folder or by "/debug" or "-debug" on the command line. It lives in
// "HHDebug.txt" in the program folder when that folder is writable, else in
// the temporary folder; each start begins a fresh log.

#include <string>
#include <vector>

class TDLogFile {
public:
    // Decides whether debug is on and, if so, starts the log with its header.
    void Start(const std::string& programFolder, const std::vector<std::string>& args);
    bool On() const { return on_; }
    const std::string& Path() const { return path_; }
    // Appends a line; "-" or "=" become 80 such characters. A log that cannot
    // be written is skipped.
    void Line(const std::string& text) const;

private:
    bool on_ = false;
    std::string path_;
};

// The program's help log.
TDLogFile& HelpLog();
// printf-style formatting for the log lines.
std::string LogFormat(const char* format, ...);
