#pragma once
// The Schmitt trigger's property dialog: name and input width.

#include <QDialog>

class QButtonGroup;
class QLineEdit;
class TOBauteil;
class TOStrigg;

class TDlgSTrigger : public QDialog {
    Q_OBJECT
public:
    explicit TDlgSTrigger(TOStrigg& trigger, QWidget* parent = nullptr);

    QLineEdit* Edit1;          // name
    QButtonGroup* RadioGroup1; // width of the inputs

public slots:
    void accept() override;

private:
    TOStrigg& trigger_;
};

// Shows the dialog for a Schmitt trigger; true when closed with OK.
bool EditStrigg(TOBauteil& element, QWidget* owner);
