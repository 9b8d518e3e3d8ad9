/*
 * Checks that TSavePos attached to a dialog gives it the default place and size on its first show,
 * restores the place and size it had when last closed, applies them only after the dialog's own
 * show handler has run, and reopens it maximized while keeping its normal geometry. Each test
 * points the config home at a new temporary directory, so no stored geometry carries over between
 * tests.
 */
#include "app/mainwindow/FormPositions.h"

#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <QDialog>

#include <gtest/gtest.h>

namespace {

// A dialog that notes where it stood when its own show handler ran.
class TProbeDialog : public QDialog {
public:
    TProbeDialog()
    {
        setObjectName("ProbeDialog");
        // Parented to the dialog, so it goes with it; the tests expect it to apply stored geometry
        // on show and store it on accept or close.
        new TSavePos(this);
    }
    QPoint PosInShowEvent;
    int ShowEvents = 0;

protected:
    void showEvent(QShowEvent* event) override
    {
        ++ShowEvents;
        PosInShowEvent = pos();
        move(1, 1); // the stored place wins over this
        QDialog::showEvent(event);
    }
};

class FormPositionsTest : public ::testing::Test {
protected:
    // A fresh config directory per test means the first show in each test finds no stored
    // geometry.
    FormPositionsTest() { env.Set("XDG_CONFIG_HOME", dir.Path().string()); }

    TTempDir dir;
    TScopedEnv env;
};

TEST_F(FormPositionsTest, AFormShownForTheFirstTimeOpensAt100By100With1024By768)
{
    TProbeDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.ShowEvents, 1);
    EXPECT_EQ(dialog.pos(), QPoint(SavePosDefaultLeft, SavePosDefaultTop));
    EXPECT_EQ(dialog.size(), QSize(SavePosDefaultWidth, SavePosDefaultHeight));
}

TEST_F(FormPositionsTest, ADialogMovedAndClosedReopensWhereItWas)
{
    {
        TProbeDialog dialog;
        dialog.show();
        dialog.move(230, 140);
        dialog.resize(500, 300);
        dialog.accept();
    }
    TProbeDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.pos(), QPoint(230, 140));
    EXPECT_EQ(dialog.size(), QSize(500, 300));
}

TEST_F(FormPositionsTest, TheFormsOwnShowHandlerRunsBeforeTheGeometryIsApplied)
{
    {
        TProbeDialog dialog;
        dialog.show();
        dialog.move(300, 200);
        dialog.close();
    }
    TProbeDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.ShowEvents, 1);
    // The handler saw the position from before the restore, so the stored 300,200 was applied
    // after it and also overrode its move(1, 1).
    EXPECT_NE(dialog.PosInShowEvent, QPoint(300, 200));
    EXPECT_EQ(dialog.pos(), QPoint(300, 200));
}

TEST_F(FormPositionsTest, AFormClosedMaximizedKeepsItsNormalGeometryAndReopensMaximized)
{
    {
        TProbeDialog dialog;
        dialog.show();
        dialog.move(120, 110);
        dialog.resize(600, 400);
        dialog.close();
    }
    {
        TProbeDialog dialog;
        dialog.show();
        dialog.setWindowState(Qt::WindowMaximized);
        dialog.close();
    }
    TProbeDialog dialog;
    dialog.show();
    EXPECT_TRUE(dialog.isMaximized());
    // Leaving the maximized state before closing lets the next open check that the normal geometry
    // from the first round, 120,110 at 600x400, survived the maximized close.
    dialog.setWindowState(Qt::WindowNoState);
    dialog.close();
    TProbeDialog again;
    again.show();
    EXPECT_EQ(again.pos(), QPoint(120, 110));
    EXPECT_EQ(again.size(), QSize(600, 400));
}

} // namespace
