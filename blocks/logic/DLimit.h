#pragma once
// The limiter's property dialog.

#include <QDialog>

class QButtonGroup;
class QLabel;
class QLineEdit;
class TOBauteil;
class TOLimit;

class TDlgLimit : public QDialog {
    Q_OBJECT
public:
    explicit TDlgLimit(TOLimit& block, QWidget* parent = nullptr);

    QLineEdit* Edit1;          // name
    QLineEdit* Edit2;          // upper limit
    QLineEdit* Edit3;          // lower limit
    QLabel* UpperLabel;        // show the range of the chosen width
    QLabel* LowerLabel;
    QButtonGroup* RadioGroup1; // width

public slots:
    void accept() override;

private:
    void ShowRangeLabels(int width);

    TOLimit& block_;
};

// Shows the dialog for a limiter; true when closed with OK.
bool EditLimit(TOBauteil& element, QWidget* owner);
