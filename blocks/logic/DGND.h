#pragma once
// The GND/VCC source's property dialog: type and the VCC pin's side.

#include <QDialog>

class QButtonGroup;
class TOBauteil;
class TOGND;

class TDlgGND : public QDialog {
    Q_OBJECT
public:
    explicit TDlgGND(TOGND& block, QWidget* parent = nullptr);

    QButtonGroup* RadioGroup1; // type
    QButtonGroup* RadioGroup2; // direction: 0 right, 1 left

public slots:
    void accept() override;

private:
    TOGND& block_;
};

// Shows the dialog for a GND/VCC source; true when closed with OK.
bool EditGND(TOBauteil& element, QWidget* owner);
