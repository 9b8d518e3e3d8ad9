#pragma once
// The include block's property dialog: file, length and insertion phase,
// with a file chooser and a way into the include-file editor.

#include <QDialog>

class QButtonGroup;
class QLineEdit;
class TOBauteil;
class TOINC;

class TDlgInc : public QDialog {
    Q_OBJECT
public:
    explicit TDlgInc(TOINC& block, QWidget* parent = nullptr);

    QLineEdit* Edit1; // file name
    QLineEdit* Edit2; // length
    QButtonGroup* RadioGroup1; // phase

public slots:
    void accept() override;

private:
    void SelectFile();
    void EditFile();
    void StoreFields();

    TOINC& block_;
};

// Shows the dialog for an include block; true when closed with OK.
bool EditInc(TOBauteil& element, QWidget* owner);
