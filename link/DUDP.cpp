/*
 * Dialog for a TCOMPort's UDP target address and port. The constructor shows the stored values.
 * accept checks both; a bad value is refused with a message and its field gets the focus, and only
 * values that pass are stored and saved.
 */
#include "link/DUDP.h"

#include "app/DialogSupport.h"
#include "link/KCOMPort.h"
#include "link/LinkText.h"

#include <QFormLayout>
#include <QLineEdit>

namespace {

// Message numbers handed to RefuseInput together with the refused text.
constexpr int InvalidAddressMessage = 481;
constexpr int PortRangeMessage = 482;

} // namespace

TDlgUDP::TDlgUDP(TCOMPort& port, QWidget* parent) : QDialog(parent), port_(port)
{
    const int language = port.Language;
    setWindowTitle(LinkText(language, {"UDP Einstellungen", "UDP settings", "UDP settings"}));
    auto* layout = new QFormLayout(this);
    Edit1 = new QLineEdit(QString::fromStdString(port.IPAddress));
    Edit2 = new QLineEdit(QString::number(port.UDPPort));
    layout->addRow(LinkText(language, {"IP-Adresse", "IP-Address", "IP-Address"}), Edit1);
    layout->addRow("Port", Edit2);
    QDialogButtonBox* buttons = ButtonRow(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    CaptionButtons(*buttons, language);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// An address or port the link cannot use is refused; the old one stays.
void TDlgUDP::accept()
{
    // Trimmed before the check, and the trimmed form is what gets stored.
    const std::string address = Edit1->text().trimmed().toStdString();
    if (!IsDottedIPv4(address)) {
        RefuseInput(InvalidAddressMessage, address);
        Edit1->setFocus();
        return;
    }
    bool isNumber = false;
    // Examples: "abc" leaves isNumber false, and "0" and "65536" are outside the range; all three
    // are refused.
    const int port = Edit2->text().trimmed().toInt(&isNumber);
    if (!isNumber || port < 1 || port > 65535) {
        RefuseInput(PortRangeMessage, Edit2->text().toStdString());
        Edit2->setFocus();
        return;
    }
    // Neither setting changes until both fields have passed.
    port_.IPAddress = address;
    port_.UDPPort = static_cast<uint16_t>(port);
    port_.SaveSettings();
    QDialog::accept();
}
