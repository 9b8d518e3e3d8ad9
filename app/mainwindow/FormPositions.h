#pragma once
// A window carries a TSavePos to reappear where the user left it: when the
// window is shown (after its own show handling), its position, size and state come from section "Default"
// of the settings file (keys <object name>Top, Left, Width, Height, State);
// when it is closed or hidden they are written back, the geometry as the
// window stands in the normal state.

#include <QObject>
#include <QRect>
#include <QString>

#include <optional>
#include <string>

class QWidget;

// Read defaults of a window that was never stored.
constexpr int SavePosDefaultTop = 100;
constexpr int SavePosDefaultLeft = 100;
constexpr int SavePosDefaultWidth = 1024;
constexpr int SavePosDefaultHeight = 768;

// Window states as stored.
enum TSavedWindowState : int { swsNormal = 0, swsMinimized = 1, swsMaximized = 2 };

class TSavePos : public QObject {
    Q_OBJECT
public:
    // Attaches to form (it becomes the owner); the keys use form's object name.
    explicit TSavePos(QWidget* form);
    // Attaches to window under another name: the frame of a child window is
    // what moves, the keys are named after the window inside it.
    TSavePos(QWidget* window, const QString& name);

    void Restore();
    void Store();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* form_;
    std::string name_;
    bool restoring_ = false;
};

// A place was stored for the window of that name.
bool HasStoredPlace(const QString& name);
// The normal place stored for the window of that name (position of its frame,
// size of its inside); nothing when none was stored.
std::optional<QRect> StoredPlace(const QString& name);
// Writes the window's state and its normal place (when it ever had one).
void StorePlace(const QWidget& window, const QString& name);
