#pragma once
// The 12-bit core: tables must lie in the first 256 words of a page, and
// code that runs on across a page border inside an element's code leaves no
// room for them at that page's start. Such a page start is offered to the
// tables all the same: once one is placed there, the code jumps over the
// page's tables from the last break point in front of the border where a
// jump may go, as the previous pass's lengths of the code behind each point
// tell, or else from the first break point behind the border, the jump's
// words then in front of the tables. Break points are the labels and the
// starts of the elements' main code; a label right behind a skip is none. A
// break that moves back to a point it had left stays at the earlier of the
// two from then on.

#include <cstdint>
#include <string>

// The code written from here up to EndPageBreaks may be broken at its break
// points.
void StartPageBreaks();
// At the end of the code: offers the page starts it ran across.
void EndPageBreaks();
// Called in front of every label: where the code would run across the next
// page's start, with tables there, before the next label, or has run across
// this page's start, it jumps from here over them.
void BreakPageBeforeLabel(const std::string& label);
// The same at the start of an element's main code.
void BreakPageBeforePart(const std::string& part);
// Held while the code jumps over a page's start (the jump, the filling, the
// tables and the page's start label): its labels break nothing, and the
// code's lengths behind the labels leave its words out.
class TPageStartWriting {
public:
    explicit TPageStartWriting(uint32_t page);
    ~TPageStartWriting();
    TPageStartWriting(const TPageStartWriting&) = delete;
    TPageStartWriting& operator=(const TPageStartWriting&) = delete;

private:
    uint32_t page_;
    int32_t start_;
};
// Every build starts without breaks.
void ClearPageBreaks();
