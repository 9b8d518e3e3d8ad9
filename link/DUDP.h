#pragma once
// The UDP link's settings: the target's address and port. An address or
// port the link cannot use is refused at OK.

#include <QDialog>

class QLineEdit;
class TCOMPort;

class TDlgUDP : public QDialog {
    Q_OBJECT
public:
    explicit TDlgUDP(TCOMPort& port, QWidget* parent = nullptr);

    QLineEdit* Edit1; // dotted IPv4 address
    QLineEdit* Edit2; // port 1..65535

public slots:
    void accept() override;

private:
    TCOMPort& port_;
};
