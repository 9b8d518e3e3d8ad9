#pragma once
// The UDP link's settings: the target's address and port. It has no cancel
// button; closing the window cancels.

#include <QDialog>

class QLineEdit;
class TCOMPort;

class TDlgUDP : public QDialog {
    Q_OBJECT
public:
    explicit TDlgUDP(TCOMPort& port, QWidget* parent = nullptr);

    QLineEdit* Edit1; // IPv4 address, taken as typed
    QLineEdit* Edit2; // port; not a number in 1..65535 gives 5020

public slots:
    void accept() override;

private:
    TCOMPort& port_;
};
