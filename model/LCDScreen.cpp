/*
 * Holds the lines of each TLCDScreen and repaints its window after every change. A single global
 * host set by SetLCDViewHost opens the windows; without a host, Show opens nothing and changes are
 * kept without repainting.
 */
#include "model/LCDScreen.h"

#include <algorithm>

namespace {

TLCDViewHost* viewHost = nullptr;

} // namespace

void SetLCDViewHost(TLCDViewHost* host) { viewHost = host; }
TLCDViewHost* LCDViewHost() { return viewHost; }

// view_ is still empty here, so Clear only fills the lines.
TLCDScreen::TLCDScreen() { Clear(); }

// A second Show replaces the window, and the earlier one is destroyed.
void TLCDScreen::Show(const TLCDViewSetup& setup)
{
    if (viewHost)
        view_ = viewHost->OpenView(*this, setup);
}

void TLCDScreen::Clear()
{
    lines_.fill(std::string(LineLength, ' '));
    Repaint();
}

void TLCDScreen::WriteAt(int x, int y, const std::string& cp1252Text)
{
    if (x < 0 || x > LastStartColumn || y < 0 || y >= LineCount)
        return;
    std::string& line = lines_[static_cast<size_t>(y)];
    const size_t start = static_cast<size_t>(x);
    // Both the replaced count and the inserted text are limited to 255 - x, so every line stays
    // 255 characters long. At x = 128, a 200-character text replaces columns 128 to 254 with its
    // first 127 characters.
    line.replace(start, std::min(cp1252Text.size(), line.size() - start), cp1252Text.substr(0, line.size() - start));
    Repaint();
}

void TLCDScreen::Repaint()
{
    if (view_)
        view_->Repaint();
}
