#pragma once
// What the child windows (sheet windows, output windows, the include editor)
// ask of the main window they live in. The main window installs itself;
// without one (tests, a window shown alone) none is installed and the
// windows stand alone.

class QMdiArea;
class QWidget;

class TChildWindowHost {
public:
    virtual ~TChildWindowHost() = default;

    // The main window itself: its width, its actions (whose keys the include
    // editor borrows while it is active), the owner of deferred work.
    virtual QWidget* MainWindow() = 0;
    // The area the child windows are put in.
    virtual QMdiArea* SheetArea() const = 0;
    // The client area the windows are laid out in.
    virtual int MainClientWidth() const = 0;
    virtual int MainClientHeight() const = 0;
    // Lays out the windows as the window options ask.
    virtual void ArrangeWindows() = 0;
    // The Build action.
    virtual void Build() = 0;
};

// The main window installs itself for its life; nil when there is none.
void SetChildWindowHost(TChildWindowHost* host);
TChildWindowHost* ChildWindowHost();
