#pragma once
// The program's version, shown in the window title, the about box and the
// header of every generated source.

#include <string>

// major.minor.release.build of this program.
std::string ProgramVersionText();
