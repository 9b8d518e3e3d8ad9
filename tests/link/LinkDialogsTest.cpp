// The serial and UDP settings dialogs: captions in the link's language, what
// OK writes to the link and the settings file, the port limits, and Setup's
// reopening after either answer.

#include "link/DCOMPort.h"
#include "link/DUDP.h"
#include "link/KCOMPort.h"
#include "model/SettingsFile.h"
#include "support/FileText.h"
#include "support/RecordingSink.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test builds the dialogs on a "COMPort1" link loaded from a temporary settings folder, and
// the dialogs write back into that link.
class LinkDialogs : public ::testing::Test {
protected:
    LinkDialogs()
    {
        env.Set("XDG_CONFIG_HOME", config.Path().string());
        // Made after the settings folder is set: the link keeps its file name.
        link = std::make_unique<TCOMPort>("COMPort1");
        link->LoadSettings();
    }

    // The parent is cast without a check, so this fits only groups whose buttons sit directly in a
    // QGroupBox.
    static QString GroupTitle(QButtonGroup* group)
    {
        return static_cast<QGroupBox*>(group->buttons().front()->parentWidget())->title();
    }
    // findChildren yields the buttons in the order the dialog holds them, so the expected lists
    // follow that order.
    static QStringList ButtonTexts(const QWidget& dialog)
    {
        QStringList texts;
        for (const QPushButton* button : dialog.findChildren<QPushButton*>())
            texts << button->text();
        return texts;
    }

    TTempDir config;
    TScopedEnv env;
    std::unique_ptr<TCOMPort> link;
};

} // namespace

// The baud and stop-bit titles and the 115200 caption are the same in every language; for language
// 3 the UDP dialog keeps its English texts while its cancel button is translated.
TEST_F(LinkDialogs, CaptionsFollowTheLinksLanguage)
{
    struct Row {
        uint8_t language;
        const char* serialTitle;
        const char* parityTitle;
        const char* evenParity;
        const char* cancel;
        const char* udpTitle;
        const char* addressLabel;
    } rows[] = {
        {1, "Einstellungen serielle Schnittstelle", "Parität", "Gerade (E)", "&Abbruch", "UDP Einstellungen", "IP-Adresse"},
        {2, "Serial interface settings", "Parity", "Even (E)", "&Cancel", "UDP settings", "IP-Address"},
        {3, "Gestione UART", "Parità", "Pari (E)", "&Annulla", "UDP settings", "IP-Address"},
    };
    for (const Row& row : rows) {
        link->Language = row.language;
        TDlgCOMPort serial(*link);
        EXPECT_EQ(serial.windowTitle(), row.serialTitle);
        EXPECT_EQ(GroupTitle(serial.RadioGroup1), "Baudrate");
        EXPECT_EQ(GroupTitle(serial.RadioGroup2), row.parityTitle);
        EXPECT_EQ(serial.RadioGroup2->button(2)->text(), row.evenParity);
        EXPECT_EQ(GroupTitle(serial.RadioGroup3), "Stop-Bits");
        // Button id 8 is 115200, the same index LinkTo sets for a serial link.
        EXPECT_EQ(serial.RadioGroup1->button(8)->text(), "11&5200");
        EXPECT_EQ(ButtonTexts(serial), QStringList({"&Ok", row.cancel}));

        TDlgUDP udp(*link);
        EXPECT_EQ(udp.windowTitle(), row.udpTitle);
        QStringList labels;
        for (const QLabel* label : udp.findChildren<QLabel*>())
            labels << label->text();
        EXPECT_EQ(labels, QStringList({row.addressLabel, "Port"}));
        EXPECT_EQ(ButtonTexts(udp), QStringList({"&Ok", row.cancel}));
    }
}

// The dialog starts from the loaded values: id 5, no parity, stop bits 0 and the link's port. The
// port is typed into the editable combo rather than picked, and accept copies the ids into the
// link fields and writes them.
TEST_F(LinkDialogs, SerialOkTakesTypedPortAndTheGroupsAndWritesTheKeys)
{
    TDlgCOMPort dialog(*link);
    EXPECT_EQ(dialog.RadioGroup1->checkedId(), 5);
    EXPECT_EQ(dialog.RadioGroup2->checkedId(), 0);
    EXPECT_EQ(dialog.RadioGroup3->checkedId(), 0);
    EXPECT_EQ(dialog.ComboBox1->currentText().toStdString(), link->Port);
    dialog.ComboBox1->setEditText("/dev/my-adapter");
    dialog.RadioGroup1->button(8)->click();
    dialog.RadioGroup2->button(1)->click();
    dialog.RadioGroup3->button(2)->click();
    dialog.accept();

    EXPECT_EQ(link->Port, "/dev/my-adapter");
    EXPECT_EQ(link->BaudIndex, 8);
    EXPECT_EQ(link->Parity, 1);
    EXPECT_EQ(link->StopBits, 2);
    const std::string text = FileText(GetProgramIniName());
    for (const char* line : {"COMPORT1_PORT=/dev/my-adapter", "COMPORT1_BAUD=8", "COMPORT1_PARITY=1", "COMPORT1_STOPBITS=2"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}

// The first button of each group stands for the whole group.
TEST_F(LinkDialogs, OnlyThePortCanChangeWhenTheLinkSaysSo)
{
    link->OnlyCOMPortSelectable = true;
    TDlgCOMPort dialog(*link);
    EXPECT_TRUE(dialog.ComboBox1->isEnabled());
    for (QButtonGroup* group : {dialog.RadioGroup1, dialog.RadioGroup2, dialog.RadioGroup3})
        EXPECT_FALSE(group->buttons().front()->isEnabled());
}

// message is 481 for every refused address and 482 for every refused port. Accepted rows show
// ports 1 to 65535, four dotted numbers up to 255, and surrounding spaces that are trimmed before
// checking.
TEST_F(LinkDialogs, UdpOkRefusesAnAddressOrPortTheLinkCannotUseAndKeepsTheOldOnes)
{
    struct Row {
        const char* address;
        const char* port;
        int message; // 0: taken
    } rows[] = {
        {"999.1.2.3", "7000", 481}, {"10.0.0", "7000", 481},   {"10.0.0.1.2", "7000", 481}, {"my-host", "7000", 481},
        {"10.0.0.-1", "7000", 481}, {"", "7000", 481},         {"10.0.0.1", "70000", 482},  {"10.0.0.1", "abc", 482},
        {"10.0.0.1", "", 482},      {"10.0.0.1", "0", 482},    {"10.0.0.1", "-5", 482},     {"10.0.0.1", "1", 0},
        {"255.255.255.255", "65535", 0}, {" 10.0.0.7 ", " 7000 ", 0},
    };
    // Every row starts from the same saved values, so before is always the same text.
    for (const Row& row : rows) {
        link->IPAddress = "192.168.0.100";
        link->UDPPort = 5020;
        link->SaveSettings();
        const std::string before = FileText(GetProgramIniName());
        TRecordingSink sink;
        TDlgUDP dialog(*link);
        // Shown first, so that isVisible can tell a refused accept, which leaves it open, from a
        // taken one.
        dialog.show();
        dialog.Edit1->setText(row.address);
        dialog.Edit2->setText(row.port);
        dialog.accept();
        SCOPED_TRACE(std::string(row.address) + " / " + row.port);
        if (row.message) {
            EXPECT_TRUE(sink.Shows(row.message));
            EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
            EXPECT_EQ(link->IPAddress, "192.168.0.100");
            EXPECT_EQ(link->UDPPort, 5020);
            EXPECT_EQ(FileText(GetProgramIniName()), before);
        } else {
            EXPECT_TRUE(sink.Messages.empty());
            EXPECT_EQ(link->IPAddress, QString(row.address).trimmed().toStdString());
            EXPECT_EQ(link->UDPPort, QString(row.port).trimmed().toInt());
            const std::string text = FileText(GetProgramIniName());
            EXPECT_NE(text.find("COMPORT1_UDPPORT=" + std::to_string(link->UDPPort)), std::string::npos);
            EXPECT_NE(text.find("COMPORT1_IPADDRESS=" + link->IPAddress), std::string::npos);
        }
    }
}

// Setup runs the UDP dialog modally; the zero timer fires inside that dialog's event loop, types a
// new port and cancels. The link must still be open afterwards, with port 5020 and the file
// unchanged.
TEST_F(LinkDialogs, CancelledSetupChangesNothingAndOpensTheLinkAgain)
{
    link->SetUDPMode(true);
    link->IPAddress = "127.0.0.1";
    // Taken after SetUDPMode, which writes the file, so it already holds the UDP mode.
    const std::string before = FileText(GetProgramIniName());
    ASSERT_TRUE(link->Open());
    QTimer::singleShot(0, [] {
        // A failing ASSERT here ends only the lambda, not the test body.
        auto* dialog = qobject_cast<TDlgUDP*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->Edit2->setText("6000");
        dialog->reject();
    });
    EXPECT_TRUE(link->Setup(nullptr));
    EXPECT_TRUE(link->Active());
    EXPECT_EQ(link->UDPPort, 5020);
    EXPECT_EQ(FileText(GetProgramIniName()), before);
}
