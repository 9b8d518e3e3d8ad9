#pragma once
// The copy block's property dialog: when the copy runs, the rows of target
// and source, the plan's variables to pick them from, and the text whose
// character codes fill the sources in text mode.

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class TOBauteil;
class TOUniCopy;

class TDlgUniCopy : public QDialog {
    Q_OBJECT
public:
    explicit TDlgUniCopy(TOUniCopy& block, QWidget* parent = nullptr);

    QButtonGroup* RadioGroup1;
    QTableWidget* StringGrid1; // column 0 target, column 1 source
    QListWidget* ListBox1;
    QPushButton* Button3; // add as target
    QPushButton* Button5; // add as value
    QPushButton* Button4; // remove
    QCheckBox* CheckBox1; // copy text
    QGroupBox* GroupBox1;
    QLineEdit* Edit1;
    QCheckBox* CheckBox2; // CR
    QCheckBox* CheckBox3; // LF
    QCheckBox* CheckBox4; // end mark
    QLabel* Label3;
    QCheckBox* CheckBox5; // show all
    QCheckBox* CheckBox6; // sort

public slots:
    void accept() override;

private:
    void FillList();
    void AddTargets();
    void AddValues();
    void RemoveRow();
    void CheckText();
    int TargetRows() const;
    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);

    TOUniCopy& block_;
};

// Shows the dialog for a copy block; true when closed with OK.
bool EditUniCopy(TOBauteil& element, QWidget* owner);
