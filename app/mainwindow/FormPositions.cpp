#include "app/mainwindow/FormPositions.h"

#include "app/platform/NormalPlace.h"
#include "app/platform/ScreenPlaces.h"
#include "app/platform/SettingsAccess.h"

#include <QEvent>
#include <QWidget>

namespace {

constexpr const char* defaultSection = "Default";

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

TSavePos::TSavePos(QWidget* form)
    : TSavePos(form, form->objectName())
{
}

TSavePos::TSavePos(QWidget* window, const QString& name)
    : QObject(window), form_(window), name_(name.toStdString())
{
    TrackNormalPlace(*form_);
    form_->installEventFilter(this);
}

bool HasStoredPlace(const QString& name)
{
    bool stored = false;
    WithSettingsFile([&](TInfFile& ini) { stored = ini.IniKeyExists(defaultSection, name.toStdString() + "State"); });
    return stored;
}

void TSavePos::Restore()
{
    const QRect place = StoredPlace(QString::fromStdString(name_))
                            .value_or(QRect(SavePosDefaultLeft, SavePosDefaultTop, SavePosDefaultWidth, SavePosDefaultHeight));
    // A child window that comes up maximized because the active one is
    // keeps filling the area; the stored place waits for its normal state.
    if (InSizeState(*form_)) {
        PlaceWhenNormal(*form_, place);
        return;
    }
    WithSettingsFile([&](TInfFile& ini) {
        const int state = ini.IniReadInteger(defaultSection, name_ + "State", swsNormal);
        form_->move(place.topLeft());
        form_->resize(place.size());
        // A child window that changes its state is hidden and shown again on
        // the way; that must neither store nor restore.
        // Only minimized and maximized count: an active child window
        // carries one more flag.
        const Qt::WindowStates sizeStates = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
        const Qt::WindowStates wanted = QtState(state);
        if (wanted != Qt::WindowNoState) {
            restoring_ = true;
            form_->setWindowState((form_->windowState() & ~sizeStates) | wanted);
            restoring_ = false;
        }
    });
}

void TSavePos::Store() { StorePlace(*form_, QString::fromStdString(name_)); }

std::optional<QRect> StoredPlace(const QString& name)
{
    std::optional<QRect> place;
    const std::string key = name.toStdString();
    WithSettingsFile([&](TInfFile& ini) {
        if (!ini.IniKeyExists(defaultSection, key + "Width"))
            return;
        auto read = [&](const char* suffix, int def) { return ini.IniReadInteger(defaultSection, key + suffix, def); };
        place = QRect(read("Left", SavePosDefaultLeft), read("Top", SavePosDefaultTop), read("Width", SavePosDefaultWidth),
                      read("Height", SavePosDefaultHeight));
    });
    return place;
}

void StorePlace(const QWidget& window, const QString& name)
{
    const std::string key = name.toStdString();
    WithSettingsFile([&](TInfFile& ini) {
        auto write = [&](const char* suffix, int value) { ini.IniWriteInteger(defaultSection, key + suffix, value); };
        write("State", StateOf(window));
        const std::optional<QRect> place = NormalPlace(window);
        if (!place)
            return;
        write("Top", place->y());
        write("Left", place->x());
        write("Width", place->width());
        write("Height", place->height());
    });
}

bool TSavePos::eventFilter(QObject* watched, QEvent* event)
{
    // ShowToParent follows the form's own show handling, so the stored
    // geometry wins over whatever that handler set.
    if (watched == form_ && !restoring_) {
        if (event->type() == QEvent::ShowToParent)
            Restore();
        else if (event->type() == QEvent::Hide && !event->spontaneous())
            Store();
    }
    return QObject::eventFilter(watched, event);
}
