/*
 * Opens, closes and looks up sheet windows by page number, after checking the page against
 * 0..SheetPages-1, and passes the work to the WorkWindows array and the work-window functions.
 * Opening checks the settings file beforehand because only a window that is new and has no
 * remembered width gets the default place of half the client width and the full client height.
 */
#include "app/sheet/SheetWindows.h"

#include "app/ChildWindowHost.h"
#include "app/platform/NormalPlace.h"
#include "app/platform/SettingsAccess.h"
#include "app/sheet/WorkWin.h"
#include "model/Settings.h"

namespace {

bool ValidPage(int page) { return page >= 0 && page < SheetPages; }

bool HasRememberedPlace(int page)
{
    bool remembered = false;
    WithSettingsFile([&](TInfFile& ini) { remembered = ini.IniKeyExists("Windows", "WindowW" + std::to_string(page)); });
    return remembered;
}

} // namespace

void OpenSheetWindow(int page)
{
    if (!ValidPage(page))
        return;
    // Both facts are read before OpenWorkWindow registers the new window in WorkWindows, and the
    // settings lookup runs only for a page that has no window yet.
    const bool isNew = !WorkWindows[static_cast<size_t>(page)];
    const bool remembered = isNew && HasRememberedPlace(page);
    TWorkWin* window = OpenWorkWindow(page);
    TChildWindowHost* host = ChildWindowHost();
    // A window that was already open keeps its place, and the arrangement is left as it is.
    if (!window || !isNew || !host)
        return;
    if (!remembered)
        PlaceWhenNormal(*window->FrameWidget(),
                        QRect(window->FrameWidget()->pos(), QSize(host->MainClientWidth() / 2, host->MainClientHeight())));
    if (EnvSettings.AutoFenster)
        host->ArrangeWindows();
}

void CloseSheetWindow(int page)
{
    if (SheetWindowExists(page))
        WorkWindows[static_cast<size_t>(page)]->FrameWidget()->close();
}

void CloseAllSheetWindows()
{
    CloseAllWorkWindows();
}

bool SheetWindowExists(int page)
{
    return ValidPage(page) && WorkWindows[static_cast<size_t>(page)];
}

QWidget* SheetWindow(int page)
{
    return SheetWindowExists(page) ? WorkWindows[static_cast<size_t>(page)] : nullptr;
}

void RepaintSheetWindows()
{
    RepaintAllSheets();
}
