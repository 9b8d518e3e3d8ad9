#pragma once
// The arithmetic block's property dialog: function and input width.

#include <QDialog>

class QButtonGroup;
class TOBauteil;
class TOMathe;

class TDlgMathe : public QDialog {
    Q_OBJECT
public:
    explicit TDlgMathe(TOMathe& block, QWidget* parent = nullptr);

    QButtonGroup* RadioGroup1; // function
    QButtonGroup* RadioGroup2; // input width

public slots:
    void accept() override;

private:
    TOMathe& block_;
};

// Shows the dialog for an arithmetic block; true when closed with OK.
bool EditMathe(TOBauteil& element, QWidget* owner);
