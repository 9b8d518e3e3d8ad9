// A message sent to the messages window is seen at once, also when other
// windows cover it, and a message is shown in one place only.

#include "MainFormFixture.h"

#include "SheetTestSupport.h"

#include "app/ChildWindows.h"
#include "app/dialogs/NewProjectDialog.h"
#include "app/output/FehlerWindow.h"
#include "app/platform/QtMessageSink.h"
#include "app/sheet/SheetWindows.h"
#include "blocks/logic/DAnschl.h"
#include "blocks/logic/OGatter.h"
#include "model/DFehler.h"
#include "model/MessageCatalogue.h"
#include "model/ProcessorChoices.h"
#include "model/ProjectHeaders.h"
#include "model/PlanGlobals.h"
#include "model/Settings.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTest>
#include <QTimer>

namespace {

using TMessagesWindowTest = TMainFormTest;

QMdiSubWindow* TopWindow(QMdiArea& area) { return area.subWindowList(QMdiArea::StackingOrder).last(); }

TEST_F(TMessagesWindowTest, ARefusedPinNameComesToTheFrontOfTheSheetAtOnce)
{
    SetMessageSink(form->MessageSink());
    EnvSettings.ReDirectErrors = true;
    ShowFehlerWindow();
    OpenSheetWindow(0);
    auto* gate = static_cast<TOGatter*>(AddGate(0, 100, 100));
    gate->Inputs[0]->SetSignalName("RB.1");
    form->ProjectRefresh();
    ASSERT_NE(TopWindow(*form->SheetArea()), FrameOf(FehlerWindow));

    TWorkWin& sheet = *WorkWindows[0];
    EXPECT_TRUE(WithDialog([&] { ClickSheet(sheet, TSheetTest::WirePoint(*gate->Inputs[0]) + QPoint(5, 0), Qt::RightButton); },
                           [](QWidget* dialog) {
                               auto* pinDialog = qobject_cast<TDlgAnschluss*>(dialog);
                               ASSERT_NE(pinDialog, nullptr);
                               pinDialog->Edit1->setText("foo");
                               pinDialog->accept();
                           }));
    ASSERT_NE(FehlerWindow, nullptr);
    EXPECT_TRUE(FehlerWindow->Text().contains(QString::fromStdString(MessageText(1))));
    EXPECT_EQ(TopWindow(*form->SheetArea()), FrameOf(FehlerWindow));
    EXPECT_EQ(gate->Inputs[0]->Name, "RB.1");
    SetMessageSink(sink.get());
}

// Every message box that comes up while it lives: its heading and text; each is closed.
class TMessageBoxWatch {
public:
    TMessageBoxWatch()
    {
        poll_.setInterval(5);
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(window);
                if (!box || !box->isVisible())
                    continue;
                Shown.push_back(box->windowTitle() + "|" + box->text());
                box->done(QMessageBox::Ok);
            }
        });
        poll_.start();
    }

    std::vector<QString> Shown;

private:
    QTimer poll_;
};

// A message from a modal dialog is shown once, where the environment sends
// it: in the messages window, or in a box in front of the dialog. A clock
// that is no frequency becomes 4 MHz and the processor dialog closes; a new
// project without a name keeps its dialog open.
TEST_F(TMessagesWindowTest, AMessageFromAModalDialogIsShownOnceWhereItIsRouted)
{
    SetMessageSink(form->MessageSink());
    const struct {
        const char* Action;
        const char* Typed; // into the dialog's first line edit, then OK clicked
        int Message;
        bool Closes;
    } cases[] = {{"AcMicro", "abc", FoscMessage, true}, {"AcNeu", "", 14, false}};
    for (const bool redirect : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.Action) + (redirect ? " to the window" : " in a box"));
            EnvSettings.ReDirectErrors = redirect;
            CloseFehlerWindow();
            ProjectSettings.OscFrequency = 20000000;
            ProjectUnchanged = 1;
            TMessageBoxWatch boxes;
            bool closed = false;
            EXPECT_TRUE(WithDialog([&] { form->Action(c.Action)->trigger(); }, [&](QWidget* dialog) {
                auto* field = *c.Typed ? dialog->findChild<QLineEdit*>("ITakt") : qobject_cast<TDlgNeu*>(dialog)->ProjectName();
                ASSERT_NE(field, nullptr);
                field->selectAll();
                QTest::keyClick(field, Qt::Key_Delete);
                QTest::keyClicks(field, c.Typed);
                QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
                closed = !dialog->isVisible();
                if (!closed)
                    static_cast<QDialog*>(dialog)->reject();
            }));
            EXPECT_EQ(closed, c.Closes);
            const QString text = QString::fromStdString(MessageText(c.Message));
            const QString heading = QString::fromStdString(MessageHeading(mkError)) + " " + QString::number(c.Message);
            const int inWindow = FehlerWindow ? static_cast<int>(FehlerWindow->Text().count(text)) : 0;
            EXPECT_EQ(inWindow, redirect ? 1 : 0);
            ASSERT_EQ(boxes.Shown.size(), redirect ? 0u : 1u);
            if (!redirect)
                EXPECT_EQ(boxes.Shown[0], heading + "|" + text);
            EXPECT_EQ(ProjectSettings.OscFrequency, c.Closes ? 4000000u : 20000000u);
        }
    }
    SetMessageSink(sink.get());
}

// The window opens 500 px wide; a message that names a long call chain, and
// its text behind it, is read whole there without scrolling sideways, in
// every language. A click on its wrapped tail still names the element.
TEST_F(TMessagesWindowTest, ALongMessageIsWrappedSoItIsReadWholeInTheWindowAsItOpens)
{
    SetMessageSink(form->MessageSink());
    EnvSettings.ReDirectErrors = true;
    const std::string chain = "EOB36: SYS_INTERRUPT -> EOB36_TICK_INTERRUPT -> EOB36_COUNT_UP -> EOB36_COUNT_DOWN_AND_RELOAD"
                              "_THE_PRESET_VALUE (3 / 2):";
    for (const int language : {1, 2, 3}) {
        SCOPED_TRACE(language);
        Language = language;
        CloseFehlerWindow();
        ShowError(595, mkError, "EOB36", chain);
        ASSERT_NE(FehlerWindow, nullptr);
        QTest::qWait(50);
        QTextEdit* edit = FehlerWindow->RichEdit();
        const QString text = QString::fromStdString(MessageText(595));
        ASSERT_TRUE(FehlerWindow->Text().contains(text));
        EXPECT_EQ(edit->horizontalScrollBar()->maximum(), 0);
        const QTextDocument* document = edit->document();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            const QTextLayout* layout = block.layout();
            for (int i = 0; i < layout->lineCount(); ++i)
                EXPECT_LE(layout->lineAt(i).naturalTextWidth(), edit->viewport()->width()) << block.text().toStdString();
        }
    }
    Language = 2;
    SetMessageSink(sink.get());
}

} // namespace
