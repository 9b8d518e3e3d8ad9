#pragma once
// The table call's property dialog: which table it reads.

#include <QDialog>

class QButtonGroup;
class QComboBox;
class TOBauteil;
class TOCall;

class TDlgCall : public QDialog {
    Q_OBJECT
public:
    explicit TDlgCall(TOCall& call, QWidget* parent = nullptr);

    QComboBox* TableList;
    QButtonGroup* TypeGroup; // shown only: the table decides

public slots:
    void accept() override;

private:
    TOCall& call_;
};

// Shows the dialog for a table call; true when closed with OK.
bool EditCall(TOBauteil& element, QWidget* owner);
