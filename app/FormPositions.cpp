/*
 * Saves and restores a window's place in the settings file under its object name, driven by the
 * show and hide events the watcher filters.
 */
#include "app/FormPositions.h"

#include "app/SettingsAccess.h"

#include <QEvent>
#include <QWidget>

namespace {

constexpr const char* defaultSection = "Default";

// Minimized is tested first, so a window that is both minimized and maximized is stored as
// minimized.
int StateOf(const QWidget& form)
{
    if (form.isMinimized())
        return swsMinimized;
    return form.isMaximized() ? swsMaximized : swsNormal;
}

Qt::WindowStates QtState(int state)
{
    switch (state) {
    case swsMinimized: return Qt::WindowMinimized;
    case swsMaximized: return Qt::WindowMaximized;
    default: return Qt::WindowNoState;
    }
}

} // namespace

// The form is the watcher's parent, so the watcher is deleted together with the form it filters.
TSavePos::TSavePos(QWidget* form)
    : QObject(form), form_(form)
{
    form_->installEventFilter(this);
}

void TSavePos::Restore()
{
    const std::string name = form_->objectName().toStdString();
    WithSettingsFile([&](TInfFile& ini) {
        auto read = [&](const char* suffix, int def) { return ini.IniReadInteger(defaultSection, name + suffix, def); };
        const int top = read("Top", SavePosDefaultTop);
        const int left = read("Left", SavePosDefaultLeft);
        const int width = read("Width", SavePosDefaultWidth);
        const int height = read("Height", SavePosDefaultHeight);
        // Keys missing from the file fall back to the SavePosDefault values and the normal state.
        const int state = read("State", swsNormal);
        form_->move(left, top);
        form_->resize(width, height);
        form_->setWindowState(QtState(state));
    });
}

void TSavePos::Store()
{
    const std::string name = form_->objectName().toStdString();
    WithSettingsFile([&](TInfFile& ini) {
        auto write = [&](const char* suffix, int value) { ini.IniWriteInteger(defaultSection, name + suffix, value); };
        const int state = StateOf(*form_);
        write("State", state);
        // A minimized or maximized window keeps its last normal geometry in the file, so it
        // returns to its earlier size once it is restored to normal.
        if (state != swsNormal)
            return;
        write("Top", form_->y());
        write("Left", form_->x());
        write("Width", form_->width());
        write("Height", form_->height());
    });
}

// Only hides made by the program, such as close or hide(), store the place; spontaneous hides from
// the window system are ignored.
bool TSavePos::eventFilter(QObject* watched, QEvent* event)
{
    // ShowToParent follows the form's own show handling, so the stored
    // geometry wins over whatever that handler set.
    if (watched == form_) {
        if (event->type() == QEvent::ShowToParent)
            Restore();
        else if (event->type() == QEvent::Hide && !event->spontaneous())
            Store();
    }
    return QObject::eventFilter(watched, event);
}
