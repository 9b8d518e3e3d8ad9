#pragma once
// The mono-flop and delay's property dialog.

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class TOBauteil;
class TOPuls;

class TDlgPuls : public QDialog {
    Q_OBJECT
public:
    explicit TDlgPuls(TOPuls& puls, QWidget* parent = nullptr);

    QLineEdit* Edit1;          // name
    QLineEdit* Edit2;          // length in ms, or the name of the length variable
    QLabel* Label3;            // "(1 - max)"
    QButtonGroup* RadioGroup2; // mono-flop or delay
    QGroupBox* DelayBox;       // holds RadioGroup1
    QButtonGroup* RadioGroup1; // on-delay or off-delay
    QGroupBox* GroupBox1;      // holds Checkbox1
    QCheckBox* Checkbox1;      // retriggerable

public slots:
    void accept() override;

private:
    void ShowFunctionOptions();

    TOPuls& puls_;
};

// Shows the dialog for a mono-flop or delay; true when closed with OK.
bool EditPuls(TOBauteil& element, QWidget* owner);
