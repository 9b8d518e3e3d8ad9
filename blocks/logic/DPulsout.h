#pragma once
// The pulse and PWM output's property dialog: name, and on devices with
// CCP units the hardware PWM mode with the unit's pin.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class TOBauteil;
class TOPulsout;

class TDlgPulsOut : public QDialog {
    Q_OBJECT
public:
    explicit TDlgPulsOut(TOPulsout& block, QWidget* parent = nullptr);

    QLineEdit* Edit1;     // name
    QCheckBox* CheckBox1; // hardware PWM
    QComboBox* ComboBox1; // the pin of every existing CCP unit; item data: the unit 0..9

public slots:
    void accept() override;

private:
    TOPulsout& block_;
};

// Shows the dialog for a pulse or PWM output; true when closed with OK.
bool EditPulsOut(TOBauteil& element, QWidget* owner);
