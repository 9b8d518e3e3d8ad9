#pragma once
// The UART block's property dialog: name, baud rate with the resulting rate
// and its error, the UART of devices with several, RS485 half duplex with
// its direction pin, receive time-out, check mode and bit-9 function.

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class TOBauteil;
class TOUart;

class TDlgUART : public QDialog {
    Q_OBJECT
public:
    explicit TDlgUART(TOUart& block, QWidget* parent = nullptr);

    QLineEdit* NameEdit;
    QButtonGroup* BaudGroup;      // ids 0..6
    QButtonGroup* InterfaceGroup; // ids 0..n-1 = UART1..UARTn
    QLabel* TxPinLabel;
    QLabel* RxPinLabel;
    QCheckBox* HalfDuplexBox;
    QLineEdit* DirPinEdit;
    QLabel* FrequencyLabel;
    QLabel* BaudLabel;  // resulting baud rate
    QLabel* ErrorLabel; // error in percent, red above 3 %
    QLineEdit* TimeoutEdit;
    QLabel* TimeoutMaxLabel;
    QButtonGroup* CheckGroup; // check mode 0..2
    QButtonGroup* Bit9Group;  // bit-9 function 0..3

public slots:
    void accept() override;

private:
    void ShowPins(int uart);
    void ShowBaudRate(int baudIndex);

    TOUart& block_;
};

// The longest time-out in ms the receive counter can wait.
int MaxUartTimeoutMs();

// Shows the dialog for a UART block; true when closed with OK.
bool EditUart(TOBauteil& element, QWidget* owner);
