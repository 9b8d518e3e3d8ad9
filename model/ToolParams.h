#pragma once
// The parameter line of a Tools-menu entry: "$" words name files of the open
// project, and the expanded line is split into the program's arguments.

#include <string>
#include <string_view>
#include <vector>

// Copies text, replacing every "$" word (up to the next blank or the end):
// "$PATH" gives the project's folder with a trailing separator, any other
// "$W" the project file's path without extension + "." + W (W keeps its
// case unless only a file of another case exists there: file names are
// case-sensitive here, and the build writes them in lower case). A replacement holding a blank is put in double quotes. A "$"
// followed by no word stays as it is.
std::string ExpandToolParams(std::string_view text);

// The arguments of a parameter line: words between blanks, where a double
// quoted part keeps its blanks and loses its quotes.
std::vector<std::string> SplitToolParams(std::string_view line);
