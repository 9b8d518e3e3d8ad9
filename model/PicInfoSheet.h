#pragma once
// The data sheet of the loaded device as the "PIC-Info" window paints it:
// sizes, free RAM runs and the special-function registers by bank.

class TCanvas;

// Paints the sheet with its first line at top (minus the scroll position);
// result: the height painted.
int DrawPicInfo(TCanvas& canvas, int top);
