#pragma once
// The about box: the program's picture and version in a borderless window on
// top of the others. At start-up it is the splash and closes itself.

#include <QDialog>

class QLabel;
class QTimer;
class TVersionLabel;

// The splash closes itself after this time.
constexpr int SplashMs = 2500;

class TDlgInfo : public QDialog {
    Q_OBJECT
public:
    // closeByTimer: the splash, which closes itself after SplashMs.
    explicit TDlgInfo(bool closeByTimer, QWidget* parent = nullptr);
    ~TDlgInfo() override;

    QLabel* Picture() const { return picture_; }
    TVersionLabel* Version() const { return version_; }
    QTimer* CloseTimer() const { return timer_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* picture_;
    TVersionLabel* version_;
    QTimer* timer_;
};

// The open about box, nil when none; it frees itself when it closes.
extern TDlgInfo* DlgInfo;

// The picture file next to the program.
QString AboutPicturePath();
