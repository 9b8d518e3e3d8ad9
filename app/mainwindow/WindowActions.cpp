// The main window's window arrangements.

#include "app/mainwindow/Main.h"
#include "app/platform/NormalPlace.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// The output windows that the special layout puts at the right edge.
constexpr const char* usedVarsName = "VarWindow";
constexpr const char* sourceViewName = "QWindow";
constexpr int usedVarsWidth = 250;
constexpr int sourceViewWidth = 600;

QMdiSubWindow* ChildNamed(QMdiArea* area, const char* name)
{
    for (QMdiSubWindow* frame : area->subWindowList())
        if (frame->widget() && frame->widget()->objectName() == name)
            return frame;
    return nullptr;
}

} // namespace

void TMainForm::AcSpecialExecute()
{
    QMdiSubWindow* usedVars = ChildNamed(sheetArea_, usedVarsName);
    QMdiSubWindow* source = ChildNamed(sheetArea_, sourceViewName);
    const int width = MainClientWidth();
    const int height = MainClientHeight();
    if (usedVars)
        PlaceWhenNormal(*usedVars, QRect(width - usedVarsWidth, 0, usedVarsWidth, height));
    if (source) {
        const int right = usedVars ? usedVarsWidth : 0;
        PlaceWhenNormal(*source, QRect(width - right - sourceViewWidth, 0, sourceViewWidth, height));
    }
}

void TMainForm::AcArrangeIconExecute()
{
    // Minimized windows in a row along the bottom edge, left to right.
    int left = 0;
    for (QMdiSubWindow* frame : sheetArea_->subWindowList()) {
        if (!frame->isMinimized())
            continue;
        const QSize size = frame->size();
        frame->move(left, sheetArea_->viewport()->height() - size.height());
        left += size.width();
    }
}
