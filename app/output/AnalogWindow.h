#pragma once
// The value window of the simulation: a scroll bar and a number field, both
// bound to one simulated value of an element. Moving the bar writes its
// position into the field and the value; a typed number (0 when it is none),
// limited to 0..maximum, goes into the value and moves the bar.

#include <QWidget>

#include <cstdint>

class QLineEdit;
class QScrollBar;

class TDlgAnalog : public QWidget {
    Q_OBJECT
public:
    explicit TDlgAnalog(QWidget* parent = nullptr);

    // Binds the window to value (nil: to nothing), with the bar's range
    // 0..maximum, and shows the value's current number.
    void Bind(const QString& caption, uint32_t* value, uint32_t maximum);
    void SetLanguage();

    QScrollBar* ScrollBar() const { return scrollBar_; }
    QLineEdit* Field() const { return field_; }
    uint32_t* Target() const { return target_; }

private:
    void ScrollBarMoved(int position);
    void FieldEdited(const QString& text);

    QScrollBar* scrollBar_;
    QLineEdit* field_;
    uint32_t* target_ = nullptr;
};
