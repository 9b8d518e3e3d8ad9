#pragma once
// The sleep block's property dialog: which sources wake the PIC up. A GPIO
// device always wakes on a change of GP0, GP1 and GP3, and on nothing else.

#include <QDialog>

class QCheckBox;
class TOBauteil;
class TOSleep;

class TDlgSleep : public QDialog {
    Q_OBJECT
public:
    explicit TDlgSleep(TOSleep& block, QWidget* parent = nullptr);

    QCheckBox* IntBox;    // "RB0"
    QCheckBox* ChangeBox; // "RB4...7" or "GP0,1,3"

public slots:
    void accept() override;

private:
    TOSleep& block_;
};

// Shows the dialog for a sleep block; true when closed with OK.
bool EditSleep(TOBauteil& element, QWidget* owner);
