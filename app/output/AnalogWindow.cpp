/*
 * Builds the value window and keeps its bar, its field and the bound value in step. Bind sets the
 * range and shows the value while the bar's signals are blocked, so showing a value never writes
 * it back. Moving the bar copies the position into the field and the value. Typed text is clamped
 * to the bar's range before it goes into the value and moves the bar.
 */
#include "app/output/AnalogWindow.h"

#include "app/DialogSupport.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

namespace {

constexpr TCaption windowCaption{"Wert ändern", "Change value", "Cambia il valore"};
// Room for the number field beside the bar.
constexpr int fieldWidth = 80;

} // namespace

TDlgAnalog::TDlgAnalog(QWidget* parent)
    : QWidget(parent, Qt::Tool), scrollBar_(new QScrollBar(Qt::Horizontal, this)), field_(new QLineEdit(this))
{
    setObjectName("DlgAnalog");
    scrollBar_->setObjectName("AnalogScrollBar");
    field_->setObjectName("AnalogValue");
    field_->setFixedWidth(fieldWidth);
    scrollBar_->setRange(0, 0);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(scrollBar_, 1);
    layout->addWidget(field_);
    connect(scrollBar_, &QScrollBar::valueChanged, this, &TDlgAnalog::ScrollBarMoved);
    connect(field_, &QLineEdit::textEdited, this, &TDlgAnalog::FieldEdited);
    SetLanguage();
}

void TDlgAnalog::SetLanguage() { setWindowTitle(Text(windowCaption)); }

void TDlgAnalog::Bind(const QString& caption, uint32_t* value, uint32_t maximum)
{
    target_ = value;
    setWindowTitle(caption);
    // The bar takes int, so a larger maximum is cut to INT32_MAX; e.g. maximum 0xFFFFFFFF gives
    // the range 0..2147483647.
    const int limit = static_cast<int>(std::min<uint32_t>(maximum, INT32_MAX));
    const int current = value ? static_cast<int>(std::min<uint32_t>(*value, static_cast<uint32_t>(limit))) : 0;
    const QSignalBlocker blocker(scrollBar_);
    scrollBar_->setRange(0, limit);
    // A sixteenth of the range, at least 1: limit 100 gives 6, and limit 10 gives 1.
    scrollBar_->setPageStep(std::max(1, limit / 16));
    scrollBar_->setValue(current);
    field_->setText(QString::number(value ? *value : 0));
}

void TDlgAnalog::ScrollBarMoved(int position)
{
    field_->setText(QString::number(position));
    if (target_)
        *target_ = static_cast<uint32_t>(position);
}

void TDlgAnalog::FieldEdited(const QString& text)
{
    bool isNumber = false;
    const qlonglong typed = text.trimmed().toLongLong(&isNumber);
    // Text that is no number counts as 0; e.g. "300" with maximum 255 stores 255 and "-5" stores
    // 0, while the field keeps the typed text.
    const int number = static_cast<int>(std::clamp<qlonglong>(isNumber ? typed : 0, 0, scrollBar_->maximum()));
    if (target_)
        *target_ = static_cast<uint32_t>(number);
    // Blocked so that moving the bar does not run ScrollBarMoved, which would overwrite the text
    // being typed.
    const QSignalBlocker blocker(scrollBar_);
    scrollBar_->setValue(number);
}
