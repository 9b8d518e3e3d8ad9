// Narrow windows are as wide as their title needs, in every language and
// when the title changes while they are open. Off screen and, in ctest
// windows_under_wm, under a real window manager.

#include "MainFormFixture.h"

#include "app/dialogs/LanguageDialog.h"
#include "app/dialogs/OpenPageDialog.h"
#include "app/platform/TitleRoom.h"
#include "model/Settings.h"

#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class WindowTitles : public TMainFormTest {
protected:
    ~WindowTitles() override { Language = 2; }

    static void ExpectWholeTitle(QWidget& window)
    {
        window.show();
        // A window manager answers a resize asynchronously, later under load.
        QTest::qWaitFor([&] { return window.width() >= TitleWidth(window.windowTitle()); }, 3000);
        EXPECT_GE(window.width(), TitleWidth(window.windowTitle())) << window.windowTitle().toStdString();
    }
};

TEST_F(WindowTitles, NarrowDialogsShowTheirWholeTitleInEveryLanguage)
{
    for (const int language : {1, 2, 3}) {
        SCOPED_TRACE(language);
        Language = language;
        TDlgOpenPage page(form.get());
        ExpectWholeTitle(page);
        TDlgLang choice(form.get());
        ExpectWholeTitle(choice);
        // The language dialog speaks the language the user clicks.
        for (int item = 0; item < 3; ++item) {
            choice.Item(item)->click();
            ExpectWholeTitle(choice);
        }
        Language = language;
    }
}

} // namespace
