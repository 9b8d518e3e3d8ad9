/*
 * Builds each test's main window over a temporary HOME and config folder, with a Lang entry
 * written to the program's ini before the window starts and a recording sink made last. The
 * destructor toggles off a running simulation, leaves any macro, closes the window and clears the
 * plan globals, so the next test starts empty. WithDialog answers a modal dialog by polling for it
 * from a timer while the action runs, and ChooseFile and Cancel are answers it can be given. The
 * remaining helpers work on the global ObjList, the project file globals and the sink.
 */
#include "MainFormFixture.h"
#include "BuildPaths.h"

#include "SheetTestSupport.h"
#include "app/mainwindow/AboutBox.h"
#include "app/sheet/SheetWindows.h"
#include "app/sheet/UndoRing.h"
#include "blocks/logic/OMacro.h"
#include "model/InfFiles.h"
#include "model/MessageCatalogue.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/ProjectFile.h"
#include "model/Settings.h"
#include "model/SettingsFile.h"
#include "model/Simulation.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <filesystem>

TMainFormTest::TMainFormTest()
{
    // Both variables point into the test's temporary folder and are set before the ini is loaded
    // and the form is started, so both of those see them.
    env.Set("XDG_CONFIG_HOME", folder.File("config"));
    env.Set("HOME", folder.Path().string());
    {
        // The entry is written and flushed in its own scope, so the file is freed before
        // TMainForm::Start runs and can read it.
        TInfFile ini;
        ini.IniLoad(GetProgramIniName());
        ini.IniWriteInteger("Umgebung", "Lang", 2);
        ini.IniFlushAndFree();
    }
    Language = 0;
    // The device database of this build, so the plan's device loads.
    PicDatPath = std::string(TOVIRA_BINARY_DIR) + "/PIC.DAT";
    form = std::make_unique<TMainForm>();
    form->Start(TOVIRA_BINARY_DIR, {});
    // The info dialog the start may have shown is closed, and pending events are handled before
    // the test acts on the window.
    if (DlgInfo)
        DlgInfo->close();
    QApplication::processEvents();
    // These are set after Start, so any value the start left is replaced; the trailing slash lets
    // file names be appended directly.
    EnvSettings.BasePath = folder.Path().string() + "/";
    EnvSettings.MacPath = folder.Path().string() + "/";
    sink = std::make_unique<TRecordingSink>();
}

// Runs the constructor's steps in reverse. A running simulation is stopped through the same action
// that starts it, and only while the form still exists.
TMainFormTest::~TMainFormTest()
{
    // A test may have closed the window itself.
    if (SimRunning && form)
        form->AcSimExecute();
    ProjectUnchanged = 1;
    MacroLeave();
    if (form)
        form->close();
    // The form is destroyed before the sink, and processEvents then delivers any deferred
    // deletions before the globals are cleared.
    form.reset();
    sink.reset();
    QApplication::processEvents();
    ObjList.Clear();
    UndoDeleteTempFiles();
    ProjectFileName.clear();
    SimStopRequest = false;
    Language = 0;
}

// The timer fires only while an event loop runs, which is inside the modal dialog's own loop
// during action. The answered flag passes only the first modal widget seen to answer. The result
// is false when action returned without one appearing.
bool TMainFormTest::WithDialog(const std::function<void()>& action, const std::function<void(QWidget*)>& answer)
{
    bool answered = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || answered)
            return;
        answered = true;
        answer(dialog);
    });
    poll.start();
    action();
    poll.stop();
    return answered;
}

void TMainFormTest::ChooseFile(QWidget* dialog, const QString& path)
{
    auto* files = qobject_cast<QFileDialog*>(dialog);
    // ASSERT_NE returns from this void helper on failure, so a dialog that is not a file dialog is
    // never accepted.
    ASSERT_NE(files, nullptr);
    files->selectFile(path);
    // A shown dialog keeps the typed name while its name field has the focus.
    if (auto* name = files->findChild<QLineEdit*>("fileNameEdit"))
        name->setText(path);
    static_cast<QDialog*>(files)->accept();
}

void TMainFormTest::Cancel(QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); }

std::string TMainFormTest::OpenExample(const std::string& name)
{
    // The copy overwrites any earlier file of the same name. OpenProjectFile takes no path, so the
    // plan reaches it through ProjectFileName.
    const std::string plan = folder.File(name);
    std::filesystem::copy_file(std::string(TOVIRA_SOURCE_DIR) + "/examples/gates.pic", plan,
                               std::filesystem::copy_options::overwrite_existing);
    ProjectFileName = plan;
    EXPECT_TRUE(form->OpenProjectFile());
    form->setWindowTitle(ProjectCaption());
    OpenSheetWindow(0);
    return plan;
}

TOBauteil* TMainFormTest::AddGate(int page, int x, int y)
{
    TOBauteil* gate = CreateObjectByType(otGatter, x, y);
    // Each pin carries its own Page, so every child is moved with the gate before Layout.
    gate->Page = page;
    for (TOBauteil* pin = gate->FirstChild; pin; pin = pin->NextSibling)
        pin->Page = page;
    gate->Layout();
    return gate;
}

int TMainFormTest::CountOnPage(int page)
{
    int count = 0;
    for (const auto& element : ObjList)
        count += element->Page == page && element->Typ == otGatter;
    return count;
}

bool TMainFormTest::Shown(int message) const
{
    // Errors carry the number in the heading, hints only the text.
    const std::string text = MessageText(message);
    // A message counts when its text contains the catalogue text; failing that, the heading suffix
    // test of HasError decides.
    for (const TRecordedMessage& m : sink->Messages)
        if (m.Text.find(text) != std::string::npos)
            return true;
    return HasError(*sink, message);
}
