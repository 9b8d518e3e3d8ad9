#pragma once
// The RS flip-flop's property dialog.

#include <QDialog>

class QButtonGroup;
class QLineEdit;
class TOBauteil;
class TORSFF;

class TDlgRSFF : public QDialog {
    Q_OBJECT
public:
    explicit TDlgRSFF(TORSFF& flipFlop, QWidget* parent = nullptr);

    QLineEdit* Edit1;           // name
    QButtonGroup* RadioGroup1; // priority: 0 R input, 1 S input

public slots:
    void accept() override;

private:
    TORSFF& flipFlop_;
};

// Shows the dialog for an RS flip-flop; true when closed with OK.
bool EditRSFF(TOBauteil& element, QWidget* owner);
