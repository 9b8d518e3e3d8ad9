#pragma once
// The label's dialog: its role, and its name as a source or the source it
// follows as a target.

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class TOBauteil;
class TOSPL;

class TDlgSPL : public QDialog {
    Q_OBJECT

public:
    explicit TDlgSPL(TOSPL& label, QWidget* parent = nullptr);

    QButtonGroup* RadioGroup1; // 0 source, 1 target
    QLineEdit* Edit1;          // a source's name
    QLabel* HintLabel;
    QLabel* SourceLabel;
    QComboBox* ComboBox1;      // a target's source

public slots:
    void accept() override;

private:
    // Shows the source's controls or the target's.
    void ShowRoleControls();
    void AcceptTarget();
    void AcceptSource();

    TOSPL& label_;
};

// Shows the dialog for a label; true when closed with OK.
bool EditSPL(TOBauteil& element, QWidget* owner);
