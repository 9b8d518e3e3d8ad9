#pragma once
// The gate's property dialog.

#include <QDialog>

class QButtonGroup;
class TOBauteil;
class QLineEdit;
class TOGatter;

class TDlgGatter : public QDialog {
    Q_OBJECT
public:
    explicit TDlgGatter(TOGatter& gate, QWidget* parent = nullptr);

    QLineEdit* Edit1; // name
    QButtonGroup* RadioGroup1; // function
    QLineEdit* Edit2; // input count
    QLineEdit* Edit3; // XOR count

public slots:
    void accept() override;

private:
    void UpdateXorEnabled();

    TOGatter& gate_;
};

// Shows the dialog for a gate; true when closed with OK.
bool EditGatter(TOBauteil& element, QWidget* owner);
