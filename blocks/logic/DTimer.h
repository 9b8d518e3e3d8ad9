#pragma once
// The clock generator's property dialog.

#include <QDialog>

class QLabel;
class QLineEdit;
class TOBauteil;
class TOTimer;

class TDlgTimer : public QDialog {
    Q_OBJECT
public:
    explicit TDlgTimer(TOTimer& timer, QWidget* parent = nullptr);

    QLineEdit* Edit1;  // name
    QLineEdit* Edit2;  // period in ms, or the name of the period variable
    QLabel* RangeLabel; // "(2 - max)"
    QLabel* MadeLabel;  // the period the PIC makes of the number in Edit2

public slots:
    void accept() override;

private:
    void ShowPeriodMade();

    TOTimer& timer_;
};

// Shows the dialog for a timer; true when closed with OK.
bool EditTimer(TOBauteil& element, QWidget* owner);
