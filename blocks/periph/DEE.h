#pragma once
// The EEPROM block's property dialog: internal or external EEPROM (its size,
// I2C base and bus address), the checksum option and the variables kept, in
// EEPROM order, with the bytes still free.

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TOBauteil;
class TOEE;

class TDlgEE : public QDialog {
    Q_OBJECT
public:
    explicit TDlgEE(TOEE& block, QWidget* parent = nullptr);

    QCheckBox* ChecksumBox;
    QButtonGroup* KindGroup; // 0 internal, 1 external
    QLabel* SizeLabel;
    QLineEdit* SizeEdit;
    QLabel* InterfaceLabel;
    QComboBox* InterfaceBox;
    QLabel* BusLabel;
    QLineEdit* BusEdit;
    QListWidget* VariableList;
    QListWidget* DataList;
    QPushButton* AddButton;
    QPushButton* RemoveButton;
    QLabel* FreeLabel;

    // Bytes the EEPROM has left for more entries.
    int FreeBytes() const;

public slots:
    void accept() override;

private:
    void ShowKind(int kind);
    void AddSelected();
    void RemoveSelected();
    void ShowFree();

    TOEE& block_;
};

// Shows the dialog for an EEPROM block; true when closed with OK.
bool EditEE(TOBauteil& element, QWidget* owner);
