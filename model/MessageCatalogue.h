#pragma once
// The numbered message texts and their headings in German (language 1),
// English (2) and Italian (3). A text a language lacks is the German one, and
// German is used while no language has been chosen (0).

#include <string>
#include <vector>

// Text of message n; empty for a number without an entry.
std::string MessageText(int n, int language);
// The same in the current Language.
std::string MessageText(int n);

// Whether the language has a text of its own for message n (not the German stand-in).
bool MessageHasOwnText(int n, int language);

// Heading of a message kind: "Error" for errors, "Hint" for hints and
// questions, empty for a notice.
std::string MessageHeading(int kind, int language);
std::string MessageHeading(int kind);

// The five catalogue lines from message n on, joined by "\n": numbered
// messages as "n : text", notice lines as they are.
std::string NoticeText(int n, int language);

// Numbers that have an entry, ascending, for a view of the whole catalogue.
std::vector<int> MessageNumbers();
