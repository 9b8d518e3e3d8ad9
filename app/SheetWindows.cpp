/*
 * Keeps at most one subwindow per sheet page in the main window's area. Each is made on first open
 * and looked up by page through guarded pointers, which turn nil once a closed window frees
 * itself.
 */
#include "app/SheetWindows.h"

#include "app/Main.h"
#include "app/SettingsAccess.h"
#include "model/PlanGlobals.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <array>

namespace {

std::array<QPointer<QMdiSubWindow>, SheetPages> sheetWindows;

struct TSheetKeys {
    int X = 0;
    int Y = 0;
    int W = 0;
    int H = 0;
    int Zoom = 4000;
};

TSheetKeys ReadSheetKeys(int page)
{
    TSheetKeys keys;
    // Defaults when nothing is stored: the left half of the client area at full height, at 0, 0; a
    // 1200 by 800 client area gives 600 by 800.
    keys.W = MainForm->MainClientWidth() / 2;
    keys.H = MainForm->MainClientHeight();
    const std::string n = std::to_string(page);
    WithSettingsFile([&](TInfFile& ini) {
        // Keys carry the page number: page 2 reads WindowX2, WindowY2 and so on.
        keys.X = ini.IniReadInteger("Windows", "WindowX" + n, keys.X);
        keys.Y = ini.IniReadInteger("Windows", "WindowY" + n, keys.Y);
        keys.W = ini.IniReadInteger("Windows", "WindowW" + n, keys.W);
        keys.H = ini.IniReadInteger("Windows", "WindowH" + n, keys.H);
        keys.Zoom = ini.IniReadInteger("Windows", "WindowZoom" + n, keys.Zoom);
    });
    return keys;
}

QMdiSubWindow* MakeSheetWindow(int page)
{
    auto* window = new QMdiSubWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(QString("WorkWindow%1").arg(page));
    window->setWidget(new QWidget);
    // Pages are shown one-based; the macro page is titled Macro instead.
    window->setWindowTitle(page == MacroPage ? QString("Macro") : QString("%1").arg(page + 1));
    MainForm->SheetArea()->addSubWindow(window);
    const TSheetKeys keys = ReadSheetKeys(page);
    window->setGeometry(keys.X, keys.Y, keys.W, keys.H);
    return window;
}

bool ValidPage(int page) { return page >= 0 && page < SheetPages; }

} // namespace

void OpenSheetWindow(int page)
{
    // Out-of-range pages and a missing main window are ignored before CurrentPage changes.
    if (!ValidPage(page) || !MainForm)
        return;
    CurrentPage = page;
    QPointer<QMdiSubWindow>& window = sheetWindows[static_cast<size_t>(page)];
    // A window freed on close leaves a nil pointer, so reopening the page builds a fresh one with
    // its stored geometry.
    if (!window)
        window = MakeSheetWindow(page);
    window->show();
    window->raise();
    MainForm->SheetArea()->setActiveSubWindow(window);
}

void CloseSheetWindow(int page)
{
    if (ValidPage(page) && sheetWindows[static_cast<size_t>(page)])
        sheetWindows[static_cast<size_t>(page)]->close();
}

void CloseAllSheetWindows()
{
    for (int page = 0; page < SheetPages; ++page)
        CloseSheetWindow(page);
}

bool SheetWindowExists(int page)
{
    return ValidPage(page) && sheetWindows[static_cast<size_t>(page)];
}

QWidget* SheetWindow(int page)
{
    return ValidPage(page) ? sheetWindows[static_cast<size_t>(page)].data() : nullptr;
}

void RepaintSheetWindows()
{
    for (const QPointer<QMdiSubWindow>& window : sheetWindows)
        if (window)
            window->update();
}
