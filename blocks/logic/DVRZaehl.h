#pragma once
// The up/down counter's property dialog: name, bit outputs, reset value and
// 8- or 16-bit type.

#include <QDialog>

class QButtonGroup;
class QLabel;
class QLineEdit;
class TOBauteil;
class TOVRZaehl;

class TDlgVRZaehler : public QDialog {
    Q_OBJECT
public:
    explicit TDlgVRZaehler(TOVRZaehl& counter, QWidget* parent = nullptr);

    QLineEdit* Edit1; // name
    QLineEdit* Edit2; // bit outputs
    QLineEdit* Edit3; // reset value
    QLabel* OutputsLabel;
    QButtonGroup* RadioGroup1; // type

public slots:
    void accept() override;

private:
    // The output range in the caption follows the chosen type.
    void ShowOutputRange();

    TOVRZaehl& counter_;
};

// Shows the dialog for an up/down counter; true when closed with OK.
bool EditVRZaehl(TOBauteil& element, QWidget* owner);
