/*
 * Builds the Bootloader tab's row of controls and drives a TBootDownload over the same link it
 * configures. A flash click runs the Build hook, goes on only with a fresh HEX file whose every
 * line is a valid record, sizes the progress bar to the record count and starts the download. A
 * restart click sends just the end-of-file record and hides progress. The download's Sent signal
 * moves the bar, and Finished restores the cursor, shows the status (adding both baud rates on a
 * time-out) and re-enables the buttons. UpdateEnabled follows every state change.
 */
#include "app/download/BootPanel.h"

#include "app/DialogSupport.h"
#include "app/download/HexRecords.h"
#include "app/sheet/SheetWindows.h"
#include "blocks/periph/OBoot.h"
#include "link/KCOMPort.h"
#include "model/DFehler.h"
#include "model/MessageCatalogue.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "model/Requirements.h"
#include "model/Timing.h"
#include "model/Utils.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int linkUnavailableMessage = 86;
constexpr int staleHexMessage = 250;
constexpr int badRecordMessage = 251;
constexpr int ratesDifferMessage = 631;
// The end-of-file record: the loader starts the program it holds.
constexpr const char* restartRecord = ":00000001FF";

const TCaption bootManagerHint = {"Der Boot-Manager funktioniert nur, wenn der PIC einen Bootloader enthält",
                                  "The boot manager works only when the PIC contains a boot loader",
                                  "Il boot manager funziona solo se il PIC contiene un bootloader"};
const TCaption settingsCaption = {"Schnittstelle einstellen", "Link settings", "Impostazioni collegamento"};
const TCaption flashCaption = {"Compile, flash and start", "Compile, flash and start", "Compile, flash and start"};
const TCaption flashHint = {"Kompilieren, in den PIC schreiben und starten", "Compile, flash and start",
                            "Compila, scrivi nel PIC e avvia"};
const TCaption restartCaption = {"Neustart", "Restart", "Riavvio"};
const TCaption restartHint = {"Das Programm im PIC neu starten", "Restart the program in the PIC",
                              "Riavvia il programma nel PIC"};

QString ErrorText(int message, const QString& tail = {})
{
    return "Error: " + QString::fromStdString(MessageText(message)) + tail;
}

// The rate the plan's boot loader block was built for; 0 without one.
int64_t LoaderBaud()
{
    // Only the first boot loader block in ObjList counts; any later one is ignored.
    for (const auto& element : ObjList)
        if (element->Typ == otBoot)
            return UartBaudRate(static_cast<const TOBoot&>(*element).BaudIndex);
    return 0;
}

} // namespace

// download_ gets the very link the panel opens, sets up and closes, so every probe and download
// share one port.
TBootPanel::TBootPanel(TCOMPort& link, THooks hooks, QWidget* parent)
    : QWidget(parent), link_(link), hooks_(std::move(hooks)), download_(link, this)
{
    setObjectName("BootPanel");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    CheckBox1 = new QCheckBox("Boot-Manager");
    CheckBox1->setObjectName("CheckBox1");
    ToolButton67 = new QToolButton;
    ToolButton67->setObjectName("ToolButton67");
    ToolButton67->setText("COM");
    ToolButton69 = new QToolButton;
    ToolButton69->setObjectName("ToolButton69");
    ToolButton70 = new QToolButton;
    ToolButton70->setObjectName("ToolButton70");
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setObjectName("ProgressBar1");
    // Range 0 to 1 until a flash sets the maximum to the number of records.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    ProgressBar1->setMaximumWidth(200);
    StatusPanel = new QLabel;
    StatusPanel->setObjectName("StatusPanel");
    // The tab it sits on would have it write in the colour of button texts,
    // whatever colour its status asks for.
    StatusPanel->setForegroundRole(QPalette::WindowText);
    StatusPanel->setMinimumWidth(160);
    for (QWidget* widget : std::initializer_list<QWidget*>{CheckBox1, ToolButton67, ToolButton69, ToolButton70, ProgressBar1, StatusPanel})
        layout->addWidget(widget);

    connect(CheckBox1, &QCheckBox::clicked, this, &TBootPanel::CheckBox1Click);
    connect(ToolButton67, &QToolButton::clicked, this, &TBootPanel::ToolButton67Click);
    connect(ToolButton69, &QToolButton::clicked, this, &TBootPanel::ToolButton69Click);
    connect(ToolButton70, &QToolButton::clicked, this, &TBootPanel::ToolButton70Click);
    // A restart leaves the bar as the last flash left it, because showProgress_ is false then.
    connect(&download_, &TBootDownload::Sent, this, [this](int count) {
        if (showProgress_)
            ProgressBar1->setValue(count);
    });
    connect(&download_, &TBootDownload::Finished, this, &TBootPanel::Finished);
    // setChecked does not emit clicked, so building the panel never probes the link.
    CheckBox1->setChecked(BootManagerActive);
    SetLanguage();
    UpdateEnabled();
}

void TBootPanel::SetLanguage()
{
    CheckBox1->setToolTip(Text(bootManagerHint));
    ToolButton67->setToolTip(Text(settingsCaption));
    ToolButton69->setText(Text(flashCaption));
    ToolButton69->setToolTip(Text(flashHint));
    ToolButton70->setText(Text(restartCaption));
    ToolButton70->setToolTip(Text(restartHint));
}

void TBootPanel::UpdateEnabled()
{
    // The check box is locked while a download runs, and the three buttons need both the check box
    // on and no download; the bar only greys out and keeps its value.
    const bool idle = !download_.Running();
    const bool on = CheckBox1->isChecked();
    CheckBox1->setEnabled(idle);
    for (QWidget* widget : std::initializer_list<QWidget*>{ToolButton67, ToolButton69, ToolButton70})
        widget->setEnabled(on && idle);
    ProgressBar1->setEnabled(on);
}

void TBootPanel::SetStatus(const QString& text, bool error)
{
    StatusPanel->setText(text);
    QPalette colours = StatusPanel->palette();
    // A non-error status takes the panel's own text colour, which undoes the red of an earlier
    // error.
    colours.setColor(QPalette::WindowText, error ? QColor(Qt::red) : palette().color(QPalette::WindowText));
    StatusPanel->setPalette(colours);
}

void TBootPanel::ShowLinkUnavailable()
{
    const TBootLink::TFailure failure = link_.OpenFailure();
    // The reason is shown in parentheses only when there is one.
    ShowError(linkUnavailableMessage, mkError, failure.Where, failure.Why.empty() ? "" : "(" + failure.Why + ")");
}

void TBootPanel::CheckBox1Click()
{
    // CurrentPage below 0 means no sheet is open; otherwise the focus goes back to the current
    // sheet.
    if (CurrentPage >= 0)
        if (QWidget* sheet = SheetWindow(CurrentPage))
            sheet->setFocus();
    BootManagerActive = CheckBox1->isChecked();
    UpdateEnabled();
    if (BootManagerActive) {
        // The link is opened only as a probe, so a bad port shows at switch-on, and it is closed
        // again whether or not it opened.
        if (!link_.Open())
            ShowLinkUnavailable();
        link_.Close();
    }
    if (hooks_.Refresh)
        hooks_.Refresh();
}

void TBootPanel::ToolButton67Click()
{
    // A false result from Setup is treated as a link that cannot be opened; the link is closed in
    // either case.
    if (!link_.Setup(this))
        ShowLinkUnavailable();
    link_.Close();
}

void TBootPanel::ToolButton69Click()
{
    if (download_.Running())
        return;
    ProgressBar1->setValue(0);
    SetStatus("Compile...", false);
    // Lets "Compile..." paint before the build keeps the event loop busy.
    QCoreApplication::processEvents();
    // Without a Build hook there is no fresh HEX file, so the flash stops with the stale-file
    // error.
    const bool freshHex = hooks_.Build && hooks_.Build();
    // Checked before freshness, so a stopped build reports "Stopped" rather than a stale HEX file.
    if (BuildAborted) {
        SetStatus("Stopped", false);
        return;
    }
    // Only what this build wrote goes to the target: an older HEX file would
    // put another program into the PIC than the plan on the screen.
    if (!freshHex) {
        SetStatus(ErrorText(staleHexMessage), true);
        return;
    }
    SetStatus("Writing flash...", false);
    // The HEX file is named after the project, as the build names its .asm file.
    const std::optional<THexRecords> hex = ReadHexRecords(ExtractFileNameNoExt(ProjectFileName) + ".hex");
    if (!hex) {
        SetStatus(ErrorText(staleHexMessage), true);
        return;
    }
    // One bad line stops the whole download before anything is sent; the status gives its 1-based
    // line number.
    if (hex->BadLine != 0) {
        SetStatus(ErrorText(badRecordMessage, " " + QString::number(hex->BadLine)), true);
        return;
    }
    // A Qt bar with maximum 0 turns into an endless busy indicator.
    ProgressBar1->setMaximum(std::max(1, static_cast<int>(hex->Lines.size())));
    showProgress_ = true;
    // Pushed before Start, because Start can emit Finished at once when the link will not open,
    // and Finished pops this cursor.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    download_.Start(hex->Lines);
    UpdateEnabled();
}

void TBootPanel::ToolButton70Click()
{
    if (download_.Running())
        return;
    // Keeps the last text but drops any red error colour while the restart runs.
    SetStatus(StatusPanel->text(), false);
    showProgress_ = false;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // A single record, so the restart waits for only one acknowledgement.
    download_.Start({restartRecord});
    UpdateEnabled();
}

// A silent loader most often listens at another rate than the PC's port
// sends: the time-out then names both.
QString TBootPanel::WithRates(const QString& status)
{
    const int index = link_.BaudIndex;
    // Only an exact time-out status gets the rates; UDP mode and a baud index outside the table
    // leave the status as it is.
    if (status != BootStatusForReply(0, true) || link_.GetUDPMode() || index >= TCOMPort::BaudCount)
        return status;
    const int64_t port = TCOMPort::BaudRates[index];
    const int64_t loader = LoaderBaud();
    // For example, with the PC at 19200 and the loader block at 9600, the time-out text is
    // followed by message 631 and " PC 19200 Baud, Boot-Loader 9600 Baud".
    if (loader == 0 || loader == port)
        return status;
    return status + " - " + QString::fromStdString(MessageText(ratesDifferMessage)) +
           QString(" PC %1 Baud, Boot-Loader %2 Baud").arg(port).arg(loader);
}

void TBootPanel::Finished(const QString& status, bool error)
{
    // Pairs with the override cursor pushed by both button handlers before Start.
    QApplication::restoreOverrideCursor();
    SetStatus(WithRates(status), error);
    UpdateEnabled();
}
