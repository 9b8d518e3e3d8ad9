#pragma once
// The I2C base block's property dialog: its name (which the data blocks
// follow), the clock and data pins, and the mode, shown but fixed.

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class TOBauteil;
class TOIIBase;

class TDlgIIBase : public QDialog {
    Q_OBJECT
public:
    explicit TDlgIIBase(TOIIBase& block, QWidget* parent = nullptr);

    QLineEdit* Edit1;      // name
    QComboBox* ComboBox1;  // SCL
    QComboBox* ComboBox2;  // SDA
    QButtonGroup* RadioGroup1; // mode

public slots:
    void accept() override;

private:
    TOIIBase& block_;
};

bool EditIIBase(TOBauteil& element, QWidget* owner);
