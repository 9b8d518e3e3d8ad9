#pragma once
// The shift register's property dialog: name, output count and direction.

#include <QDialog>

class QButtonGroup;
class QLineEdit;
class TOBauteil;
class TOSRegist;

class TDlgSRegister : public QDialog {
    Q_OBJECT
public:
    explicit TDlgSRegister(TOSRegist& shiftRegister, QWidget* parent = nullptr);

    QLineEdit* Edit1;          // name
    QLineEdit* Edit2;          // output count
    QButtonGroup* RadioGroup1; // direction

public slots:
    void accept() override;

private:
    TOSRegist& register_;
};

// Shows the dialog for a shift register; true when closed with OK.
bool EditSRegist(TOBauteil& element, QWidget* owner);
