#pragma once
// The multiplexer's property dialog: name, channel count, function and width.

#include <QDialog>

class QButtonGroup;
class QLabel;
class QLineEdit;
class TOBauteil;
class TOMux;

class TDlgMux : public QDialog {
    Q_OBJECT
public:
    explicit TDlgMux(TOMux& block, QWidget* parent = nullptr);

    QLineEdit* Edit1;          // name
    QLineEdit* Edit2;          // channel count
    QLabel* InputsLabel;       // shown for the multiplexer
    QLabel* OutputsLabel;      // shown for the demultiplexer
    QButtonGroup* RadioGroup1; // function
    QButtonGroup* RadioGroup2; // width

public slots:
    void accept() override;

private:
    void ShowCountLabel();

    TOMux& block_;
};

// Shows the dialog for a multiplexer; true when closed with OK.
bool EditMux(TOBauteil& element, QWidget* owner);
