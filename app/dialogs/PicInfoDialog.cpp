/*
 * A scroll area that draws the device information sheet itself, and a dialog that holds it.
 */
#include "app/dialogs/PicInfoDialog.h"

#include "app/sheet/QtCanvas.h"
#include "model/PicInfoSheet.h"

#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
constexpr int scrollStep = 16;
}

TPicInfoView::TPicInfoView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName("PicInfoView");
    verticalScrollBar()->setSingleStep(scrollStep);
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);
}

void TPicInfoView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    TQtCanvas canvas(painter);
    // DrawPicInfo draws the sheet shifted up by the scroll value and returns the sheet's full
    // height; only a changed height resets the scroll range.
    const int height = DrawPicInfo(canvas, -verticalScrollBar()->value());
    if (height != sheetHeight_) {
        sheetHeight_ = height;
        UpdateRange();
    }
}

void TPicInfoView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateRange();
}

void TPicInfoView::UpdateRange()
{
    // The range ends where the sheet's bottom meets the viewport's: a 1000-pixel sheet in a
    // 400-pixel view scrolls from 0 to 600, and a sheet shorter than the view gives 0 to 0.
    verticalScrollBar()->setRange(0, std::max(0, sheetHeight_ - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
}

TDlgPicInfo::TDlgPicInfo(QWidget* parent) : QDialog(parent), view_(new TPicInfoView(this))
{
    setObjectName("DlgPicInfo");
    setWindowTitle("PIC-Info");
    resize(420, 560);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_);
}
