#pragma once
// The SPI base block's property dialog: name, SPI mode, bit order and the
// three pins.

#include <QDialog>

class QButtonGroup;
class QLineEdit;
class TOBauteil;
class TOSPIBase;

class TDlgSPIBase : public QDialog {
    Q_OBJECT
public:
    explicit TDlgSPIBase(TOSPIBase& block, QWidget* parent = nullptr);

    QLineEdit* Edit1; // name
    QButtonGroup* RadioGroup1; // mode 0..3
    QButtonGroup* RadioGroup2; // bit order
    QLineEdit* Edit2; // SCK
    QLineEdit* Edit3; // SDI
    QLineEdit* Edit4; // SDO

public slots:
    void accept() override;

private:
    TOSPIBase& block_;
};

bool EditSPIBase(TOBauteil& element, QWidget* owner);
