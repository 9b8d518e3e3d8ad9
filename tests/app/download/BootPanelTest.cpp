// The download from the main window's Bootloader tab, the way a user takes
// it: tick Boot-Manager, press "Compile, flash and start" or the restart,
// with COMPort1 pointed at a fake boot target on loopback UDP.

#include "MainFormFixture.h"
#include "PlanWiring.h"

#include "app/download/BootPanel.h"
#include "app/download/HexRecords.h"
#include "app/mainwindow/Palette.h"
#include "blocks/periph/OBoot.h"
#include "link/DCOMPort.h"
#include "link/KCOMPort.h"
#include "model/MessageCatalogue.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "model/Requirements.h"
#include "model/Settings.h"
#include "model/Utils.h"
#include "support/FakeBootTarget.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <set>

namespace {

class BootPanel : public TMainFormTest {
protected:
    // Ticking Boot-Manager sets the global BootManagerActive; resetting it here keeps the next
    // test from starting ticked.
    ~BootPanel() override { BootManagerActive = false; }

    TBootPanel& Panel() { return *form->BootPanel(); }

    // COMPort1 on the target; Boot-Manager ticked.
    void ConnectTo(const TFakeBootTarget& target)
    {
        TCOMPort& link = *form->COMPort1();
        // The link uses UDP to loopback at the fake target's port. The click toggles the box, so
        // this is called only while it is unticked, which the assertion confirms.
        link.SetUDPMode(true);
        link.IPAddress = "127.0.0.1";
        link.UDPPort = static_cast<uint16_t>(target.UdpPort());
        Panel().CheckBox1->click();
        ASSERT_TRUE(BootManagerActive);
    }

    // Clicks the button and waits until the download has ended, noting the
    // progress the window shows meanwhile.
    std::string Run(QToolButton* button)
    {
        button->click();
        // qWaitFor handles events between polls, and each poll notes the bar's value, so
        // shownProgress collects every distinct value the window showed. After 20 s the check
        // fails, yet the status text is still returned.
        EXPECT_TRUE(QTest::qWaitFor(
            [this] {
                shownProgress.insert(Panel().ProgressBar1->value());
                return !Panel().Downloading();
            },
            20000));
        return Panel().StatusPanel->text().toStdString();
    }

    std::set<int> shownProgress;

    // The status as the panel draws it: its text in red, or in none of red.
    bool StatusIsRed()
    {
        QLabel& status = *Panel().StatusPanel;
        const QImage drawn = status.grab().toImage();
        int red = 0;
        // Strongly red pixels are counted: red above 150, green and blue below 100. The palette
        // must be red as well, so red text needs both.
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor pixel = drawn.pixelColor(x, y);
                red += pixel.red() > 150 && pixel.green() < 100 && pixel.blue() < 100;
            }
        return red > 0 && status.palette().color(QPalette::WindowText) == QColor(Qt::red);
    }

    // The build's HEX name is ProjectFileName without its extension, plus ".hex".
    std::string HexFile() const { return ExtractFileNameNoExt(ProjectFileName) + ".hex"; }
};

} // namespace

TEST_F(BootPanel, BootManagerBoxEnablesTheControlsAndReportsALinkThatDoesNotOpen)
{
    TBootPanel& panel = Panel();
    for (QWidget* control : std::initializer_list<QWidget*>{panel.ToolButton67, panel.ToolButton69, panel.ToolButton70})
        EXPECT_FALSE(control->isEnabled());
    // The port path does not exist, so ticking tries to open it and must report message 86 with
    // the port and a reason in parentheses.
    form->COMPort1()->LoadSettings();
    form->COMPort1()->Port = folder.File("no-such-tty");

    panel.CheckBox1->click();
    EXPECT_TRUE(BootManagerActive);
    for (QWidget* control : std::initializer_list<QWidget*>{panel.ToolButton67, panel.ToolButton69, panel.ToolButton70})
        EXPECT_TRUE(control->isEnabled());
    ASSERT_TRUE(Shown(86));
    EXPECT_NE(sink->Messages.back().Text.find(folder.File("no-such-tty") + ": ("), std::string::npos)
        << "the message names the port and why: " << sink->Messages.back().Text;
    EXPECT_FALSE(form->COMPort1()->Active());

    // The second click unticks the box and disables the controls again.
    panel.CheckBox1->click();
    EXPECT_FALSE(BootManagerActive);
    EXPECT_FALSE(panel.ToolButton69->isEnabled());
}

TEST_F(BootPanel, TheControlsSitOnTheBootloaderTabAndSpeakTheProgramsLanguage)
{
    // The Palette's button for otBoot has the Bootloader tab page as its parent, so the panel must
    // lie beneath that page.
    QWidget* bootloaderTab = form->Palette()->ButtonForType(otBoot)->parentWidget();
    EXPECT_TRUE(bootloaderTab->isAncestorOf(&Panel()));
    struct Row {
        int language;
        const char* restart;
    } rows[] = {{1, "Neustart"}, {2, "Restart"}, {3, "Riavvio"}};
    for (const Row& row : rows) {
        Language = row.language;
        form->SetLanguage();
        EXPECT_EQ(Panel().ToolButton70->text(), row.restart);
        // Only the restart caption is translated; the compile button reads the same in all three
        // languages.
        EXPECT_EQ(Panel().ToolButton69->text(), "Compile, flash and start");
        EXPECT_EQ(form->COMPort1()->Language, row.language) << "the link's dialogs follow";
    }
}

TEST_F(BootPanel, TheSettingsButtonSetsTheSerialPortThatTheRestartThenUses)
{
    TFakeBootTarget target(TFakeBootTarget::ttSerial);
    form->COMPort1()->LoadSettings();
    form->COMPort1()->Port = folder.File("no-such-tty");
    Panel().CheckBox1->click();
    // Drops the message from the failed open at ticking, so the check below sees only what the
    // dialog's own test open reported.
    sink->Messages.clear();

    const bool answered = WithDialog([this] { Panel().ToolButton67->click(); }, [&](QWidget* shown) {
        auto* dialog = qobject_cast<TDlgCOMPort*>(shown);
        ASSERT_NE(dialog, nullptr);
        dialog->ComboBox1->setEditText(QString::fromStdString(target.SerialPath()));
        dialog->RadioGroup1->button(8)->click();
        dialog->accept();
    });
    EXPECT_TRUE(answered);
    EXPECT_FALSE(Shown(86)) << "the new port opened";
    EXPECT_FALSE(form->COMPort1()->Active()) << "the test open is closed again";
    // Accepting the dialog keeps the new path on COMPort1, and the restart then goes to the serial
    // target.
    EXPECT_EQ(form->COMPort1()->Port, target.SerialPath());

    EXPECT_EQ(Run(Panel().ToolButton70), "Ready");
    // A restart sends only the end record.
    EXPECT_EQ(target.Log(), std::vector<std::string>{":00000001FF"});
}

TEST_F(BootPanel, CompileFlashAndStartSendsTheFreshHexFileRecordByRecord)
{
    OpenExample();
    WirePortsToFreePins();
    // The first records are answered after 10 ms each, as a loader writing flash.
    std::string slowReplies = "6@10";
    for (int i = 1; i < 20; ++i)
        slowReplies += ",6@10";
    TFakeBootTarget target(TFakeBootTarget::ttUdp, slowReplies);
    ConnectTo(target);

    EXPECT_EQ(Run(Panel().ToolButton69), "Ready");
    // More than five distinct bar values show that the window redrew while the records went out,
    // not only at the end.
    EXPECT_GT(shownProgress.size(), 5u) << "the window kept running while the records went out";

    const std::optional<THexRecords> hex = ReadHexRecords(HexFile());
    ASSERT_TRUE(hex);
    ASSERT_GT(hex->Lines.size(), 2u);
    EXPECT_EQ(hex->Lines.back(), ":00000001FF");
    // The target got exactly the lines of the fresh HEX file, in order, and the bar ends at their
    // count.
    EXPECT_EQ(target.Log(), hex->Lines);
    EXPECT_EQ(Panel().ProgressBar1->maximum(), static_cast<int>(hex->Lines.size()));
    EXPECT_EQ(Panel().ProgressBar1->value(), static_cast<int>(hex->Lines.size()));
    EXPECT_FALSE(StatusIsRed());
    EXPECT_TRUE(Panel().ToolButton69->isEnabled());
}

TEST_F(BootPanel, AFailedBuildSendsNothingEvenWhenAnOlderHexFileLiesThere)
{
    OpenExample();
    WirePortsToFreePins();
    // One gate with nothing connected: its errors stay below the build's abort.
    CreateObjectByType(otGatter, 400, 400);
    // A stale HEX file holding only an end record lies there; the build's failure must end with
    // message 250 rather than send that file.
    std::ofstream(HexFile()) << ":00000001FF\n";
    TFakeBootTarget target(TFakeBootTarget::ttUdp);
    ConnectTo(target);

    const std::string status = Run(Panel().ToolButton69);

    EXPECT_FALSE(BuildAborted) << "fewer errors than abort a build";
    EXPECT_EQ(status, "Error: " + MessageText(250));
    EXPECT_TRUE(StatusIsRed());
    EXPECT_TRUE(target.Log().empty());
}

TEST_F(BootPanel, ABadRecordStopsTheDownloadBeforeAnythingIsSent)
{
    OpenExample();
    WirePortsToFreePins();
    // An assembler that leaves a HEX file whose second line is damaged.
    const std::string script = folder.File("assembler.sh");
    // The second line, ":0100000001FF", sums to 01+01+FF = 0x101, which is 1 modulo 256 instead of
    // 0, so its checksum fails; the first, ":0100000000FF", sums to 0x100 and passes.
    std::ofstream(script) << "#!/bin/sh\n"
                             "printf ':0100000000FF\\r\\n:0100000001FF\\r\\n:00000001FF\\r\\n' > \"$(basename \"$5\" .asm).hex\"\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    ToolSettings.AssemblerPath = script;
    TFakeBootTarget target(TFakeBootTarget::ttUdp);
    ConnectTo(target);

    const std::string status = Run(Panel().ToolButton69);

    // Message 251 is followed by the bad line's number, and the check runs before the first record
    // is sent.
    EXPECT_EQ(status, "Error: " + MessageText(251) + " 2");
    EXPECT_TRUE(StatusIsRed());
    EXPECT_TRUE(target.Log().empty());
}

TEST_F(BootPanel, RestartSendsTheEndRecordAndShowsTheReply)
{
    struct Row {
        const char* script;
        const char* status;
        bool red;
    } rows[] = {{"6", "Ready", false}, {"21", "Error: <checksum-error>", true}, {"66", "Error: returns <66>", true}};
    for (const Row& row : rows) {
        TFakeBootTarget target(TFakeBootTarget::ttUdp, row.script);
        // The box toggles, so it is ticked only on the first row; later rows just point the port
        // at the new target.
        if (!BootManagerActive)
            ConnectTo(target);
        form->COMPort1()->UDPPort = static_cast<uint16_t>(target.UdpPort());

        EXPECT_EQ(Run(Panel().ToolButton70), row.status);
        EXPECT_EQ(StatusIsRed(), row.red) << row.script;
        EXPECT_EQ(target.Log(), std::vector<std::string>{":00000001FF"}) << row.script;
    }
}

// A silent target and a port that does not open end the restart in red too.
TEST_F(BootPanel, TimeOutAndALinkThatDoesNotOpenAreShownInRed)
{
    // With "-" the target does not answer, so the reply wait ends in a time-out.
    TFakeBootTarget silent(TFakeBootTarget::ttUdp, "-");
    ConnectTo(silent);
    EXPECT_EQ(Run(Panel().ToolButton70), "Error: <time-out>");
    EXPECT_TRUE(StatusIsRed());

    TCOMPort& link = *form->COMPort1();
    link.SetUDPMode(false);
    link.Port = folder.File("no-such-tty");
    const std::string status = Run(Panel().ToolButton70);
    // rfind at 0 checks only that the status begins with message 86, since more text may follow
    // it.
    EXPECT_EQ(status.rfind("Error: " + MessageText(86), 0), 0u) << status;
    EXPECT_TRUE(StatusIsRed());
}

// A silent loader most often listens at another rate than the PC sends: the
// time-out then names the port's rate and the boot loader block's.
TEST_F(BootPanel, ATimeOutNamesBothRatesWhenThePortAndTheLoaderBlockDiffer)
{
    const std::string differ = " - " + MessageText(631) + " PC 9600 Baud, Boot-Loader 19200 Baud";
    const struct {
        uint8_t PortIndex; // into TCOMPort::BaudRates
        bool Block;        // a boot loader block at 19200 baud in the plan
        std::string Tail;
    } rows[] = {{4, true, differ}, {5, true, ""}, {4, false, ""}};
    // One silent answer per row.
    TFakeBootTarget silent(TFakeBootTarget::ttSerial, "-,-,-");
    TCOMPort& link = *form->COMPort1();
    link.SetUDPMode(false);
    link.Port = silent.SerialPath();
    Panel().CheckBox1->click();
    ASSERT_TRUE(BootManagerActive);
    for (const auto& row : rows) {
        // Clears the plan so that a loader block from an earlier row does not count in this one.
        ClearProject();
        if (row.Block)
            static_cast<TOBoot*>(CreateObjectByType(otBoot, 100, 100))->BaudIndex = 3;
        link.BaudIndex = row.PortIndex;
        EXPECT_EQ(Run(Panel().ToolButton70), "Error: <time-out>" + row.Tail) << int(row.PortIndex) << row.Block;
        EXPECT_TRUE(StatusIsRed());
    }
}

TEST_F(BootPanel, ClosingTheWindowDuringADownloadEndsItAndTheLink)
{
    TFakeBootTarget target(TFakeBootTarget::ttUdp, "-");
    ConnectTo(target);
    Panel().ToolButton70->click();
    // The silent target keeps the restart waiting, so the form closes while the download and the
    // link are both active.
    QTest::qWait(50);
    ASSERT_TRUE(Panel().Downloading());
    ASSERT_TRUE(form->COMPort1()->Active());

    form->close();
    form.reset();
    // The link's reply timer would fire now into a download that is gone.
    QTest::qWait(2200);
    // The target still holds only the one record, so nothing more reached it after the window was
    // gone.
    EXPECT_EQ(target.Log(), std::vector<std::string>{":00000001FF"});
}
