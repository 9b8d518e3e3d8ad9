#pragma once
// The serial link's settings: port, baud rate, parity and stop bits.

#include <QDialog>

class QButtonGroup;
class QComboBox;
class TCOMPort;

class TDlgCOMPort : public QDialog {
    Q_OBJECT
public:
    explicit TDlgCOMPort(TCOMPort& port, QWidget* parent = nullptr);

    QComboBox* ComboBox1;      // port name; any typed text is taken
    QButtonGroup* RadioGroup1; // baud rate, by BaudIndex
    QButtonGroup* RadioGroup2; // parity: 0 none, 1 odd, 2 even
    QButtonGroup* RadioGroup3; // stop bits: 0 one, 1 one and a half, 2 two

public slots:
    void accept() override;

private:
    TCOMPort& port_;
};
