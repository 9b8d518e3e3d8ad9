#pragma once
// What the core needs from the open sheet windows: drawing into a page at once
// (simulated levels, info labels) and bringing an element into view.

class TCanvas;
class TOBauteil;

class TSheetHost {
public:
    virtual ~TSheetHost() = default;
    // The canvas of the open sheet window of a page, with the offset that its
    // scroll position gives the elements' Draw; nil when the page is not open.
    virtual TCanvas* PageCanvas(int page, int& offsetX, int& offsetY) = 0;
    // Brings the element's page up and scrolls the element into the middle.
    virtual void ShowElement(TOBauteil& element) = 0;
};

void SetSheetHost(TSheetHost* host);
TSheetHost* SheetHost(); // nil without a user interface
