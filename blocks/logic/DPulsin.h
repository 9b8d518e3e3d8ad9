#pragma once
// The pulse input's property dialog: name, measured pin and edge.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class TOBauteil;
class TOPulsin;

class TDlgPulsIn : public QDialog {
    Q_OBJECT
public:
    explicit TDlgPulsIn(TOPulsin& block, QWidget* parent = nullptr);

    QLineEdit* Edit1;     // name
    QComboBox* ComboBox1; // input: "RB.4".."RB.7" or "GP.0".."GP.3"
    QCheckBox* CheckBox1; // falling edge

public slots:
    void accept() override;

private:
    TOPulsin& block_;
};

// Shows the dialog for a pulse input; true when closed with OK.
bool EditPulsIn(TOBauteil& element, QWidget* owner);
