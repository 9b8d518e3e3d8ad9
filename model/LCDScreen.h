#pragma once
// The simulated character display of an LCD module: four lines of 255
// characters (Windows-1252 codes) that the LCD output blocks write into while
// the simulation runs. The user interface shows it in a window of its own;
// without one the screen still holds what the PIC would show.

#include <array>
#include <memory>
#include <string>

// A window that shows a screen; made by the user interface.
class TLCDView {
public:
    virtual ~TLCDView() = default;
    virtual void Repaint() = 0;
    // Where the window is now, kept by the module for the next run.
    virtual void Position(int& left, int& top) const = 0;
};

// What a window shows and where it opens.
struct TLCDViewSetup {
    std::string Caption;
    int Left = 50;
    int Top = 50;
    int Columns = 16; // characters per line drawn
    int Lines = 1;    // lines drawn
};

class TLCDScreen;

// The user interface's side: opening windows and the size of the screen
// they open on.
class TLCDViewHost {
public:
    virtual ~TLCDViewHost() = default;
    virtual std::unique_ptr<TLCDView> OpenView(const TLCDScreen& screen, const TLCDViewSetup& setup) = 0;
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
};

void SetLCDViewHost(TLCDViewHost* host);
TLCDViewHost* LCDViewHost(); // nil without a user interface

class TLCDScreen {
public:
    static constexpr int LineCount = 4;
    static constexpr int LineLength = 255;
    static constexpr int LastStartColumn = 128; // a write further right is dropped

    TLCDScreen();

    // Opens a window through the view host, if there is one.
    void Show(const TLCDViewSetup& setup);
    // Every line blank.
    void Clear();
    // The characters replace line y from column x (both from 0) on; those
    // beyond the line are dropped. Only for 0 <= x <= 128 and 0 <= y <= 3.
    void WriteAt(int x, int y, const std::string& cp1252Text);
    // The character codes of line y.
    const std::string& Line(int y) const { return lines_.at(static_cast<size_t>(y)); }
    // The first `columns` characters of line y.
    std::string Visible(int y, int columns) const { return Line(y).substr(0, static_cast<size_t>(columns)); }
    const TLCDView* View() const { return view_.get(); }

private:
    void Repaint();

    std::array<std::string, LineCount> lines_;
    std::unique_ptr<TLCDView> view_;
};
