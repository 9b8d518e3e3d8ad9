#pragma once
// The data block's property dialog: name, type and, for a user-defined
// block, its length in bytes.

#include <QDialog>

class QButtonGroup;
class QLineEdit;
class TOBauteil;
class TOData;

class TDlgData : public QDialog {
    Q_OBJECT
public:
    explicit TDlgData(TOData& block, QWidget* parent = nullptr);

    QLineEdit* Edit1;          // name
    QButtonGroup* RadioGroup1; // type
    QLineEdit* Edit2;          // length in bytes

public slots:
    void accept() override;

private:
    void TypeChosen(int type);

    TOData& block_;
};

// Shows the dialog for a data block; true when closed with OK.
bool EditData(TOBauteil& element, QWidget* owner);
