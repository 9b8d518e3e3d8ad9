#pragma once
// The I2C/SPI device editor: the devices of one bus kind in the device file,
// a device's control code and comment, its functions and the commands of one
// function, one per line. Save, Delete and Delete function write the file at
// once; the device list itself is rewritten by OK.

#include "model/DeviceFile.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Changes not saved. Save them now?", asked before another device file is shown.
constexpr int UnsavedDeviceMessage = 501;

class TDlgEditDevice : public QDialog {
    Q_OBJECT
public:
    explicit TDlgEditDevice(QWidget* parent = nullptr);

    QButtonGroup* RadioGroup1; // 0 I2C, 1 SPI
    QLineEdit* Edit1;          // the device file, read only
    QComboBox* ComboBox1;      // device
    QLineEdit* Edit2;          // control code
    QLineEdit* Edit4;          // comment
    QComboBox* ComboBox2;      // function
    QPlainTextEdit* Memo1;     // commands
    QPushButton* OkButton;
    QPushButton* SaveButton;
    QPushButton* NewButton;
    QPushButton* DeleteButton;
    QPushButton* DeleteFunctionButton;

    // The steps after the buttons' questions and file choices, for the
    // buttons and for tests.
    void Save();
    void NewDevice(const QString& name);
    void DeleteDevice();
    void DeleteFunction();
    // Asks first (message 501) while edits are unsaved: Yes saves them, No
    // drops them, Cancel stays with the open file.
    void SwitchFile(const std::string& path);
    bool Modified() const { return modified_; }

public slots:
    void accept() override;
    void done(int result) override;

private:
    void ShowFile();
    void SetType(int type);
    void DeviceChanged();
    void FunctionChanged();
    void SetModified(bool modified);
    void ReloadFunctions();
    // The current device's functions from the file, sorted.
    void FillFunctions();
    void ChooseFile();
    void AskNewDevice();
    bool Ask(const std::string& what, const std::string& name);
    // No unsaved edits, or the user saved or dropped them.
    bool EditsSettled();

    TDeviceFile file_;
    int type_ = -1;
    std::string device_;
    std::string function_;
    bool modified_ = false;
    bool filling_ = false;
};

// Asks for the name of a new device; refuses names the file cannot hold.
class TDlgNewDevice : public QDialog {
    Q_OBJECT
public:
    explicit TDlgNewDevice(QWidget* parent = nullptr);

    QLineEdit* Edit1;

public slots:
    void accept() override;
};
