#pragma once
// What the core needs from the open sheet windows: drawing into a page at once
// (simulated levels), the value boxes of the simulation and bringing an
// element into view.

#include <string>

class TCanvas;
class TOBauteil;

class TSheetHost {
public:
    virtual ~TSheetHost() = default;
    // The canvas of the open sheet window of a page, with the offset that its
    // scroll position gives the elements' Draw; nil when the page is not open.
    virtual TCanvas* PageCanvas(int page, int& offsetX, int& offsetY) = 0;
    // While the simulation runs: the value box at sheet point (x, y) of the
    // page shows text (a box at the same point is replaced).
    virtual void ShowInfoLabel(int /*page*/, int /*x*/, int /*y*/, const std::string& /*text*/) {}
    // Brings the element's page up and scrolls the element into the middle.
    virtual void ShowElement(TOBauteil& element) = 0;
};

void SetSheetHost(TSheetHost* host);
// The value box of the simulation: yellow text on blue at (x, y) of the canvas.
void DrawInfoLabelBox(TCanvas& c, int x, int y, const std::string& text);
TSheetHost* SheetHost(); // nil without a user interface
