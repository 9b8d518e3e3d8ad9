#pragma once
// What the operating system tells about the user: where documents and
// configuration live, the temporary folder, the decimal separator, and where
// a program on PATH is. Every folder comes with a trailing "/".

#include <string>

// The user's documents folder: the XDG documents folder when it exists, else
// $HOME, else the program folder.
std::string GetPersonalFolder();
// The per-user configuration folder: $XDG_CONFIG_HOME, else $HOME/.config,
// else the program folder.
std::string GetAppDataFolder();
// The system's temporary folder ($TMPDIR, else /tmp).
std::string GetTempFolder();
// The decimal separator of the chosen user-interface language (German and
// Italian ',', English '.'); before one is chosen that of the user's numeric
// locale, ',' when the locale cannot be read.
char GetDecimalSeparator();
// The full path of an executable file named name in a folder of $PATH;
// empty when there is none.
std::string FindOnPath(const std::string& name);

// The path with a trailing "/" (an empty path stays empty).
std::string IncludeTrailingPathDelimiter(const std::string& path);
