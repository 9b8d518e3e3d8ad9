#pragma once
// The bit dispatcher's property dialog.

#include <QDialog>

class QButtonGroup;
class QLabel;
class QLineEdit;
class TOBauteil;
class TOBV;

class TDlgBV : public QDialog {
    Q_OBJECT
public:
    explicit TDlgBV(TOBV& block, QWidget* parent = nullptr);

    QLineEdit* Edit1;           // name
    QLineEdit* Edit2;           // channel count
    QLabel* CountLabel;         // names inputs or outputs by the function
    QButtonGroup* RadioGroup1;  // function

public slots:
    void accept() override;

private:
    void ShowCountLabel(int function);

    TOBV& block_;
};

// Shows the dialog for a bit dispatcher; true when closed with OK.
bool EditBV(TOBauteil& element, QWidget* owner);
