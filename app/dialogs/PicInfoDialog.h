/*
 * Declares a scroll area that paints the sheet through a canvas and sizes its scroll bar from the
 * drawn height, and a dialog that wraps it.
 */
#pragma once
// "PIC-Info": the loaded device's data sheet in a scrolling window.

#include <QAbstractScrollArea>
#include <QDialog>

class TPicInfoView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TPicInfoView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateRange();

    int sheetHeight_ = 0;
};

class TDlgPicInfo : public QDialog {
    Q_OBJECT
public:
    explicit TDlgPicInfo(QWidget* parent = nullptr);

    TPicInfoView* View() const { return view_; }

private:
    TPicInfoView* view_;
};
