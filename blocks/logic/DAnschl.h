#pragma once
// The pin dialog: a pin's signal name and inversion, and for the macro pin
// elements also their kind and description.

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class TOAnschluss;
class TOBauteil;

class TDlgAnschluss : public QDialog {
    Q_OBJECT

public:
    explicit TDlgAnschluss(TOAnschluss& pin, QWidget* parent = nullptr);

    QLineEdit* Edit1;          // signal name
    QCheckBox* CheckBox1;      // inverted
    QGroupBox* RadioBox;       // holds RadioGroup1
    QButtonGroup* RadioGroup1; // kind: bit, 8, 16, 24, 32 bits
    QLabel* Label2;
    QLineEdit* Edit2;          // description

public slots:
    // Kind, name prefix, inversion and description, then the rename through
    // the pin's own checks.
    void accept() override;

private:
    // A new kind starts from its automatic name.
    void KindChosen(int kind);

    TOAnschluss& pin_;
    bool macroPin_;
};

// Shows the dialog for a pin or a macro pin element; true when closed with OK.
bool EditAnschluss(TOBauteil& element, QWidget* owner);
