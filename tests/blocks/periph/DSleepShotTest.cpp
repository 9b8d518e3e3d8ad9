/*
 * Checks the Sleep and One-Shot dialogs: which wake sources Sleep offers and stores, and how a
 * GPIO device locks them to port change. It also checks that One-Shot refuses an invalid name
 * without changing the block, its captions in languages 1 to 3, and that both dialogs open through
 * the block's Edit and the dialog opener. The fixture saves the whole device and the language and
 * puts both back after each test.
 */
#include "blocks/periph/DShot.h"
#include "blocks/periph/DSleep.h"

#include "app/platform/QtDialogOpener.h"
#include "blocks/periph/OShot.h"
#include "blocks/periph/OSleep.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/Settings.h"
#include "support/RecordingSink.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class SleepShotDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearProject();
        CurrentPage = 0;
        savedDevice_ = PicDevice;
        // Without GPIO ports the interrupt and RB4...7 choices are offered; the GPIO test turns
        // the flag on itself.
        PicDevice.GpioPorts = false;
    }
    void TearDown() override
    {
        ClearProject();
        PicDevice = savedDevice_;
        Language = savedLanguage_;
    }

    TRecordingSink sink;

private:
    TPicDevice savedDevice_;
    // Set when the fixture is constructed, before any test body changes Language, so TearDown can
    // restore it.
    int savedLanguage_ = Language;
};

} // namespace

TEST_F(SleepShotDialogs, SleepOkStoresBothWakeSources)
{
    auto* sleep = static_cast<TOSleep*>(CreateObjectByType(otSleep, 0, 0));
    TDlgSleep dialog(*sleep);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Sleep Info");
    EXPECT_TRUE(dialog.IntBox->isChecked());
    EXPECT_FALSE(dialog.ChangeBox->isChecked());
    EXPECT_EQ(dialog.ChangeBox->text().toStdString(), "RB4...7");
    dialog.IntBox->setChecked(false);
    dialog.ChangeBox->setChecked(true);
    dialog.accept();
    EXPECT_EQ(sleep->WakeOnInt, 0);
    EXPECT_EQ(sleep->WakeOnChange, 1);
}

TEST_F(SleepShotDialogs, SleepOnAGpioDeviceWakesOnlyOnPortChange)
{
    PicDevice.GpioPorts = true;
    auto* sleep = static_cast<TOSleep*>(CreateObjectByType(otSleep, 0, 0));
    sleep->WakeOnInt = 1;
    sleep->WakeOnChange = 0;
    // The stored 1 and 0 are overridden on a GPIO device: both boxes are locked with interrupt off
    // and port change on, and OK writes that.
    TDlgSleep dialog(*sleep);
    EXPECT_FALSE(dialog.IntBox->isEnabled());
    EXPECT_FALSE(dialog.IntBox->isChecked());
    EXPECT_FALSE(dialog.ChangeBox->isEnabled());
    EXPECT_TRUE(dialog.ChangeBox->isChecked());
    EXPECT_EQ(dialog.ChangeBox->text().toStdString(), "GP0,1,3");
    dialog.accept();
    EXPECT_EQ(sleep->WakeOnInt, 0);
    EXPECT_EQ(sleep->WakeOnChange, 1);
}

TEST_F(SleepShotDialogs, OneShotRefusesAnInvalidNameAndKeepsItsVariant)
{
    auto* shot = static_cast<TOShot*>(CreateObjectByType(otShot, 0, 0));
    shot->Name = "OS1";
    TDlgOShot dialog(*shot);
    EXPECT_TRUE(dialog.DelayedBox->isChecked());
    dialog.NameEdit->setText("1 bad name");
    dialog.DelayedBox->setChecked(false);
    // A refused name stops OK from writing anything, so the cleared Delayed box does not reach the
    // block either.
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(shot->Name, "OS1");
    EXPECT_EQ(shot->Delayed, 1);
    ASSERT_FALSE(sink.Messages.empty());
    EXPECT_EQ(sink.Messages.back().Heading, "Fehler 542"); // the character " " is named
}

TEST_F(SleepShotDialogs, OneShotCaptionsInEachLanguage)
{
    auto* shot = static_cast<TOShot*>(CreateObjectByType(otShot, 0, 0));
    const char* const titles[] = {"One-Shot-Info", "One-Shot Info", "Info One-Shot"};
    const char* const delayed[] = {"Verzögert", "Delayed", "Ritardato"};
    // Languages are numbered from 1, so language - 1 picks the expected caption: 1 gives German, 2
    // English and 3 Italian.
    for (int language = 1; language <= 3; ++language) {
        Language = language;
        TDlgOShot dialog(*shot);
        EXPECT_EQ(dialog.windowTitle().toStdString(), titles[language - 1]);
        EXPECT_EQ(dialog.DelayedBox->text().toStdString(), delayed[language - 1]);
    }
}

// As a release of the right button over the block opens it: through the
// element's Edit and the application's dialog opener.
TEST_F(SleepShotDialogs, BothOpenThroughTheDialogOpener)
{
    auto* shot = static_cast<TOShot*>(CreateObjectByType(otShot, 0, 0));
    auto* sleep = static_cast<TOSleep*>(CreateObjectByType(otSleep, 0, 200));
    TQtDialogOpener opener(nullptr);
    bool shown = false;
    // Each timer is queued just before its Edit so it fires inside that dialog's modal loop. shown
    // is reset in between so the second check covers the Sleep dialog alone.
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<TDlgOShot*>(QApplication::activeModalWidget())) {
            shown = true;
            dialog->NameEdit->setText("EDGE");
            dialog->DelayedBox->setChecked(false);
            dialog->accept();
        }
    });
    shot->Edit();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shot->Name, "EDGE");
    EXPECT_EQ(shot->Delayed, 0);

    shown = false;
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<TDlgSleep*>(QApplication::activeModalWidget())) {
            shown = true;
            dialog->ChangeBox->setChecked(true);
            dialog->accept();
        }
    });
    sleep->Edit();
    ASSERT_TRUE(shown);
    EXPECT_EQ(sleep->WakeOnChange, 1);
}
