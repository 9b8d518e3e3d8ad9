/*
 * Pairs a small filled frame with a button: clicking the button opens the colour dialog at the
 * current colour, and a chosen colour is stored and painted into the frame's background.
 */
#include "app/dialogs/ColorShape.h"

#include "app/sheet/QtCanvas.h"

#include <QColorDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>

TColorShape::TColorShape(const QString& caption, TColor color, QWidget* parent)
    : QWidget(parent), shape_(new QFrame(this)), button_(new QPushButton(caption, this)), color_(color)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    shape_->setFixedSize(24, 18);
    shape_->setFrameShape(QFrame::Box);
    shape_->setAutoFillBackground(true);
    layout->addWidget(shape_);
    layout->addWidget(button_, 1);
    connect(button_, &QPushButton::clicked, this, &TColorShape::ChooseColor);
    SetColor(color);
}

void TColorShape::SetColor(TColor color)
{
    // Only the low 24 bits are kept, so 0x01FF0000 is stored and shown as 0xFF0000.
    color_ = color & 0xFFFFFF;
    QPalette palette = shape_->palette();
    palette.setColor(QPalette::Window, ToQColor(color_));
    shape_->setPalette(palette);
}

void TColorShape::ChooseColor()
{
    // Red goes to the low byte and blue to the third, so pure blue (0, 0, 255) becomes 0xFF0000; a
    // cancelled dialog returns an invalid colour, which keeps the old one.
    const QColor chosen = QColorDialog::getColor(ToQColor(color_), this);
    if (chosen.isValid())
        SetColor(static_cast<TColor>(chosen.red() | chosen.green() << 8 | chosen.blue() << 16));
}
