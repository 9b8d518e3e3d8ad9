// A message sent to the messages window is seen at once, also when other
// windows cover it.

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
#include "model/PlanGlobals.h"
#include "model/Settings.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>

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

// The message box a refused dialog input put in front of the dialog, or nil.
QMessageBox* MessageInFrontOf(QWidget* dialog)
{
    auto* box = dialog->findChild<QMessageBox*>("ModalMessage");
    return box && box->isVisible() && box->isWindow() ? box : nullptr;
}

// A refusal while a modal dialog is open reaches the user at once: in front
// of the dialog (the message window lies behind it), and in the window too.
TEST_F(TMessagesWindowTest, ARefusalInAModalDialogIsShownInFrontOfIt)
{
    SetMessageSink(form->MessageSink());
    EnvSettings.ReDirectErrors = true;
    ProjectUnchanged = 1;
    const struct {
        const char* Action;
        const char* Field;
        int Message;
    } cases[] = {{"AcMicro", "ITakt", FoscMessage}, {"AcNeu", "", 14}};
    for (const auto& c : cases) {
        EXPECT_TRUE(WithDialog([&] { form->Action(c.Action)->trigger(); }, [&](QWidget* dialog) {
            QLineEdit* field = *c.Field ? dialog->findChild<QLineEdit*>(c.Field) : qobject_cast<TDlgNeu*>(dialog)->ProjectName();
            ASSERT_NE(field, nullptr);
            field->setText(*c.Field ? "abc" : "");
            static_cast<QDialog*>(dialog)->accept();
            EXPECT_TRUE(dialog->isVisible()) << "refused, so still open";
            QMessageBox* box = MessageInFrontOf(dialog);
            ASSERT_NE(box, nullptr) << c.Action;
            EXPECT_TRUE(box->text().contains(QString::fromStdString(MessageText(c.Message)))) << box->text().toStdString();
            static_cast<QDialog*>(dialog)->reject();
        })) << c.Action;
        ASSERT_NE(FehlerWindow, nullptr);
        EXPECT_TRUE(FehlerWindow->Text().contains(QString::fromStdString(MessageText(c.Message))));
    }
    SetMessageSink(sink.get());
}

} // namespace
