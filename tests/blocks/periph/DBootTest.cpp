#include "blocks/periph/DBoot.h"

#include "app/platform/QtDialogOpener.h"
#include "blocks/periph/OBoot.h"
#include "model/ObjList.h"
#include "model/ProjectHeaders.h"
#include "model/PlanGlobals.h"
#include "SheetTestSupport.h"
#include "support/PlanFixture.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

class BootDialog : public TPlanTest {
protected:
    TOBoot* NewBoot() { return static_cast<TOBoot*>(CreateObjectByType(otBoot, 100, 100)); }
};

} // namespace

// The block's Edit opens the dialog through the registered opener; OK takes
// the fields as typed (pins upper-cased while typing).
TEST_F(BootDialog, EditThroughTheOpenerWritesEveryField)
{
    TOBoot* boot = NewBoot();
    TQtDialogOpener opener(nullptr);
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TDlgBoot*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shown = true;
        EXPECT_TRUE(dialog->CheckBox1->isChecked());
        EXPECT_EQ(dialog->Edit2->text(), "RE.3");
        EXPECT_EQ(dialog->RadioGroup1->checkedId(), 0);
        EXPECT_EQ(dialog->RadioGroup2->checkedId(), 3);
        dialog->CheckBox1->setChecked(false);
        EXPECT_FALSE(dialog->Edit1->isEnabled());
        dialog->Edit2->clear();
        QTest::keyClicks(dialog->Edit2, "rc.1");
        dialog->RadioGroup1->button(1)->click();
        dialog->RadioGroup2->button(6)->click();
        dialog->CheckBox2->setChecked(true);
        dialog->accept();
    });
    boot->Edit();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(boot->LedUsed);
    EXPECT_EQ(boot->LedPin, "RB.0");
    EXPECT_EQ(boot->ActivationPin, "RC.1");
    EXPECT_TRUE(boot->ActivationHigh);
    EXPECT_EQ(boot->BaudIndex, 6);
    EXPECT_EQ(boot->IgnoreEeprom, 1);
}

// At 4 MHz 19200 baud comes out as 19231 (0.1615 %, green); 115200 baud as
// 125000 (8.5 %, red). The frequency is shown with thousands separators.
TEST_F(BootDialog, ShowsTheResultingBaudRateAndItsError)
{
    ProjectSettings.OscFrequency = 4000000;
    TOBoot* boot = NewBoot();
    TDlgBoot dialog(*boot);
    const QString group = QLocale().groupSeparator();
    EXPECT_EQ(dialog.Edit4->text(), group.size() == 1 ? "4" + group + "000" + group + "000" : "4.000.000");
    EXPECT_EQ(dialog.Edit6->text(), "19231");
    EXPECT_EQ(dialog.Edit5->text(), "0.1615");
    EXPECT_NE(dialog.Edit5->palette().color(QPalette::Text), QColor(Qt::red));
    dialog.RadioGroup2->button(6)->click();
    EXPECT_EQ(dialog.Edit6->text(), "125000");
    EXPECT_EQ(dialog.Edit5->palette().color(QPalette::Text), QColor(Qt::red));
    dialog.reject();
    EXPECT_EQ(boot->BaudIndex, 3) << "Cancel keeps the block";
}

TEST(BootDialogText, ErrorShowsFourSignificantDigitsAndTurnsRedAboveThreePercent)
{
    EXPECT_EQ(BaudErrorText(3.0), "3.0000");
    EXPECT_EQ(BaudErrorText(0.16025), "0.1603");
    EXPECT_EQ(BaudErrorText(-8.50694), "-8.5070");
    EXPECT_FALSE(BaudErrorTooLarge(3.0));
    EXPECT_FALSE(BaudErrorTooLarge(-3.0));
    EXPECT_TRUE(BaudErrorTooLarge(3.01));
    EXPECT_TRUE(BaudErrorTooLarge(-3.01));
    EXPECT_EQ(GroupedNumber(20000000, '.'), "20.000.000");
    EXPECT_EQ(GroupedNumber(999, ','), "999");
}

class BootOnSheet : public TSheetTest {};

// The palette's boot loader choice places the block on the sheet, and a
// right-button release over it asks for its dialog.
TEST_F(BootOnSheet, PlacedFromThePaletteChoiceAndEditedByRightClick)
{
    Window();
    InsertType = otBoot;
    Press({203, 207});
    Release({203, 207});
    InsertType = 0;
    ASSERT_EQ(ObjList.size(), 1u);
    ASSERT_EQ(ObjList.at(0)->Typ, otBoot);
    EXPECT_EQ(ObjList.at(0)->Name, "Boot-Loader");
    Press({250, 230}, Qt::RightButton);
    Release({250, 230}, Qt::RightButton);
    ASSERT_EQ(opener.Edited.size(), 1u);
    EXPECT_EQ(opener.Edited[0], ObjList.at(0));
}
