#pragma once
// The LCD module's property dialog: name, port and control pins, controller,
// display size and output delay, and which half of the port carries data.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TOBauteil;
class TOLCDBase;

class TDlgLCDBase : public QDialog {
    Q_OBJECT
public:
    explicit TDlgLCDBase(TOLCDBase& module, QWidget* parent = nullptr);

    QLineEdit* NameEdit;
    QLineEdit* PortEdit;
    QLineEdit* EEdit;
    QLineEdit* RSEdit;
    QComboBox* ControllerBox;
    QLineEdit* LinesEdit;
    QLineEdit* CharactersEdit;
    QLabel* CharactersLabel; // with the range the controller and lines allow
    QRadioButton* DelayButtons[3];
    QCheckBox* HighNibbleBox;
    QLabel* PinInfo;

public slots:
    void accept() override;

private:
    void ShowPinTable();
    void ShowCharacterRange();
    uint8_t ChosenController() const;

    TOLCDBase& module_;
};

// Shows the dialog for an LCD module; true when closed with OK.
bool EditLCDBase(TOBauteil& element, QWidget* owner);
