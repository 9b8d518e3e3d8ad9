#pragma once
// The UART data block's property dialog: the UART block it uses, transmit
// or receive, and the variables of the frame in their order.

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class TOBauteil;
class TOUData;

class TDlgUData : public QDialog {
    Q_OBJECT
public:
    explicit TDlgUData(TOUData& block, QWidget* parent = nullptr);

    QComboBox* InterfaceBox;
    QButtonGroup* FunctionGroup; // 0 transmit, 1 receive
    QLabel* FunctionLabel;
    QListWidget* VariableList;
    QListWidget* DataList;
    QPushButton* AddButton;
    QPushButton* RemoveButton;
    QPushButton* UpButton;
    QPushButton* DownButton;
    QCheckBox* TextBox;
    QLabel* CountLabel;

public slots:
    void accept() override;

private:
    void AddSelected();
    void RemoveSelected();
    // Moves the selected entries one place up (-1) or down (+1) when none is at that end.
    void MoveSelected(int step);
    void ShowFunction(int function);
    void ShowCount();

    TOUData& block_;
};

// Shows the dialog for a UART data block; true when closed with OK.
bool EditUData(TOBauteil& element, QWidget* owner);
