#pragma once
// The simulated LCD window: a small tool window that stays on top and draws
// the characters of an LCD module's screen cell by cell, in the LCD colours,
// font and extra character spacing of the simulation settings.

#include "model/LCDScreen.h"

#include <QWidget>

class TLCDDisplay : public QWidget, public TLCDView {
    Q_OBJECT
public:
    TLCDDisplay(const TLCDScreen& screen, const TLCDViewSetup& setup, QWidget* parent);

    void Repaint() override;
    void Position(int& left, int& top) const override;

    int CellWidth() const { return cellWidth_; }
    int CellHeight() const { return cellHeight_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const TLCDScreen& screen_;
    int columns_;
    int lines_;
    int cellWidth_ = 0;
    int cellHeight_ = 0;
};

// Opens the windows of the LCD modules over the main window while a
// simulation runs; registered with the core for the main window's life.
class TQtLCDViewHost : public TLCDViewHost {
public:
    explicit TQtLCDViewHost(QWidget* owner);
    ~TQtLCDViewHost() override;

    std::unique_ptr<TLCDView> OpenView(const TLCDScreen& screen, const TLCDViewSetup& setup) override;
    int ScreenWidth() const override;
    int ScreenHeight() const override;

private:
    QWidget* owner_;
};
