#include "link/DUDP.h"

#include "link/KCOMPort.h"
#include "link/LinkText.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

TDlgUDP::TDlgUDP(TCOMPort& port, QWidget* parent) : QDialog(parent), port_(port)
{
    const int language = port.Language;
    setWindowTitle(LinkText(language, {"UDP Einstellungen", "UDP settings", "UDP settings"}));
    auto* layout = new QFormLayout(this);
    Edit1 = new QLineEdit(QString::fromStdString(port.IPAddress));
    Edit2 = new QLineEdit(QString::number(port.UDPPort));
    layout->addRow(LinkText(language, {"IP-Adresse", "IP-Address", "IP-Address"}), Edit1);
    layout->addRow("Port", Edit2);
    auto* ok = new QPushButton("&Ok");
    ok->setDefault(true);
    layout->addRow(ok);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void TDlgUDP::accept()
{
    port_.IPAddress = Edit1->text().toStdString();
    bool isNumber = false;
    const int value = Edit2->text().trimmed().toInt(&isNumber);
    // Letters, and a port the network cannot use, give the default.
    port_.UDPPort = ValidUDPPort(isNumber ? value : 0);
    port_.SaveSettings();
    QDialog::accept();
}
