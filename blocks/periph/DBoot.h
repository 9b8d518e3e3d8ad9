#pragma once
// The boot loader block's property dialog: the LED that shows the loader is
// active, the activation pin and level tested at power-on, the baud rate with
// the rate and error the project's oscillator gives, and whether EEPROM data
// of the HEX file is written. OK takes the fields as typed.

#include <QDialog>

#include <string>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class TOBauteil;
class TOBoot;

class TDlgBoot : public QDialog {
    Q_OBJECT
public:
    explicit TDlgBoot(TOBoot& block, QWidget* parent = nullptr);

    QCheckBox* CheckBox1;       // LED used
    QLineEdit* Edit1;           // LED pin
    QLineEdit* Edit2;           // activation pin
    QButtonGroup* RadioGroup1;  // if low, if high
    QButtonGroup* RadioGroup2;  // baud rate
    QLineEdit* Edit4;           // oscillator frequency
    QLineEdit* Edit6;           // resulting baud rate
    QLineEdit* Edit5;           // error in percent
    QCheckBox* CheckBox2;       // ignore EEPROM data

public slots:
    void accept() override;

private:
    void ShowBaudRate(int index);

    TOBoot& block_;
};

// A whole number with a thousands separator every three digits: "4.000.000".
std::string GroupedNumber(int64_t value, char separator);

// Shows the dialog for a boot loader block; true when closed with OK.
bool EditBoot(TOBauteil& element, QWidget* owner);
