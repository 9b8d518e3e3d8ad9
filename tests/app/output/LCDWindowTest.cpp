// The LCD blocks from the user's side: their dialogs opened by the element's
// Edit through the dialog opener, and the simulated LCD window the module
// opens when the simulation starts, with a screenshot of it checked cell by
// cell and kept as a test artefact.

#include "MainFormFixture.h"

#include "BuildPaths.h"
#include "app/output/DLCDDisp.h"
#include "app/platform/TitleRoom.h"
#include "blocks/periph/DLCDBase.h"
#include "blocks/periph/DLCDText.h"
#include "blocks/periph/OLCDBase.h"
#include "blocks/periph/OLCDText.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/Settings.h"
#include "model/Simulation.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

#include <filesystem>

namespace {

// NewModule makes an LCD base named "LCD". Each NewText makes a text block pointing at that name,
// placed 100 below the last and named LT1, LT2 and so on.
class LCDBlocks : public TMainFormTest {
protected:
    TOLCDBase* NewModule(uint8_t lines, uint8_t characters)
    {
        auto* module = static_cast<TOLCDBase*>(CreateObjectByType(otLCDBase, 100, 100));
        module->Name = "LCD";
        module->Lines = lines;
        module->Characters = characters;
        return module;
    }
    TOLCDText* NewText(uint8_t mode, uint8_t x, uint8_t y)
    {
        // The pre-increment gives the first text y 200 and the name LT1.
        auto* text = static_cast<TOLCDText*>(CreateObjectByType(otLCDText, 300, 100 + 100 * ++texts_));
        text->Name = "LT" + std::to_string(texts_);
        text->DisplayName = "LCD";
        text->Mode = mode;
        text->X = x;
        text->Y = y;
        text->Layout();
        return text;
    }
    // Edits the element through the dialog opener, as a right click does.
    template <typename Dialog>
    bool EditWith(TOBauteil& element, const std::function<void(Dialog&)>& fill)
    {
        // WithDialog runs the edit and hands the dialog it opens to the second callback. ASSERT_NE
        // needs a void function, which the lambda is. On a wrong dialog type it returns before
        // fill or accept.
        return WithDialog([&] { element.Edit(); },
                          [&](QWidget* widget) {
                              auto* dialog = qobject_cast<Dialog*>(widget);
                              ASSERT_NE(dialog, nullptr);
                              fill(*dialog);
                              dialog->accept();
                          });
    }
    // Only a visible display counts, and nullptr means none is open. This is how the tests see the
    // window close when the simulation stops.
    static TLCDDisplay* Window()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<TLCDDisplay*>(widget); window && window->isVisible())
                return window;
        return nullptr;
    }

    int texts_ = 0;
};

// Pixels of the text colour (white on the default blue) in a cell.
int TextPixels(const QImage& image, int left, int top, int width, int height)
{
    int count = 0;
    // Both loops stop at the image edge, so a cell reaching past it is only partly counted. A red
    // value above 128 picks out white text, while the blue background has red 0.
    for (int y = top; y < top + height && y < image.height(); ++y)
        for (int x = left; x < left + width && x < image.width(); ++x)
            count += QColor(image.pixel(x, y)).red() > 128;
    return count;
}

} // namespace

// Out-of-range sizes are cut, not refused: 9 lines become 4 and 5 characters become 8. Messages
// 310 and 311 announce the cuts. Delay button index 2 stores factor 3.
TEST_F(LCDBlocks, ModuleDialogWritesItsFieldsAndLimitsTheDisplaySize)
{
    TOLCDBase* module = NewModule(2, 16);
    ASSERT_TRUE(EditWith<TDlgLCDBase>(*module, [](TDlgLCDBase& d) {
        d.NameEdit->setText("DISPLAY");
        d.PortEdit->setText("RD");
        d.EEdit->setText("RC.1");
        d.RSEdit->setText("RC.2");
        d.ControllerBox->setCurrentIndex(1);
        d.DelayButtons[2]->setChecked(true);
        d.HighNibbleBox->setChecked(true);
        // The pin hint is checked before accept, right after the nibble box is ticked.
        EXPECT_TRUE(d.PinInfo->text().startsWith("Rx.4 = D4"));
        d.LinesEdit->setText("9");
        d.CharactersEdit->setText("5");
    }));
    EXPECT_EQ(module->Name, "DISPLAY");
    EXPECT_EQ(module->Port, "RD");
    EXPECT_EQ(module->EPin, "RC.1");
    EXPECT_EQ(module->RSPin, "RC.2");
    EXPECT_EQ(module->Controller, lcKS0073);
    EXPECT_EQ(module->DelayFactor, 3);
    EXPECT_TRUE(module->HighNibble);
    EXPECT_EQ(module->Lines, 4);
    EXPECT_EQ(module->Characters, 8);
    EXPECT_TRUE(Shown(310));
    EXPECT_TRUE(Shown(311));
}

// One controller cannot show 3 or 4 HD44780 lines of more than 20
// characters, nor KS0073 lines of more than 32: the label tells the range of
// the choice, OK limits the width to it with a numbered message.
TEST_F(LCDBlocks, ModuleDialogLimitsTheWidthToWhatOneControllerCanShow)
{
    const struct {
        int Controller;
        const char* Lines;
        const char* Characters;
        const char* Label;
        int Stored;
        int Message; // 0: none
    } rows[] = {
        {0, "4", "40", "Characters per line (8..20)", 20, WideHD44780Message},
        {0, "3", "21", "Characters per line (8..20)", 20, WideHD44780Message},
        {0, "2", "40", "Characters per line (8..40)", 40, 0},
        {1, "2", "40", "Characters per line (8..32)", 32, WideKS0073Message},
        {1, "4", "32", "Characters per line (8..32)", 32, 0},
    };
    // One module is reused across rows, so the stored width carries from row to row. Messages are
    // cleared each time so that only this row's are checked.
    TOLCDBase* module = NewModule(2, 16);
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.Lines) + "x" + row.Characters);
        sink->Messages.clear();
        ASSERT_TRUE(EditWith<TDlgLCDBase>(*module, [&](TDlgLCDBase& d) {
            d.ControllerBox->setCurrentIndex(row.Controller);
            d.LinesEdit->setText(row.Lines);
            d.CharactersEdit->setText(row.Characters);
            EXPECT_EQ(d.CharactersLabel->text(), row.Label);
        }));
        EXPECT_EQ(module->Characters, row.Stored);
        if (row.Message) {
            EXPECT_TRUE(Shown(row.Message));
        } else {
            EXPECT_TRUE(sink->Messages.empty());
        }
    }
}

// A name in the X field becomes XVariable and leaves X at 0. A digit count of 50 is stored as 32.
// The text label counts "T#65#" as 2 characters, so a #number# group counts as one.
TEST_F(LCDBlocks, OutputDialogTellsNumbersFromVariablesAndLimitsTheDigits)
{
    NewModule(4, 20);
    TOLCDText* text = NewText(lmText, 0, 0);
    ASSERT_TRUE(EditWith<TDlgLCDText>(*text, [](TDlgLCDText& d) {
        EXPECT_EQ(d.ModuleBox->currentText(), "LCD");
        EXPECT_EQ(d.XLabel->text(), "X (0...19)");
        EXPECT_EQ(d.YLabel->text(), "Y (0...3)");
        d.ModeBox->setCurrentIndex(lmDecimal);
        d.XEdit->setText("COLUMN");
        d.YEdit->setText("2");
        d.FixedBox->setChecked(true);
        d.DigitsEdit->setText("50");
        d.ZerosButton->setChecked(true);
        d.TextEdits[0]->setText("T#65#");
        EXPECT_EQ(d.TextLabels[0]->text(), "Text (2)");
    }));
    EXPECT_EQ(text->Mode, lmDecimal);
    EXPECT_EQ(text->XVariable, "COLUMN");
    EXPECT_EQ(text->X, 0);
    EXPECT_EQ(text->Y, 2);
    EXPECT_TRUE(text->YVariable.empty());
    EXPECT_TRUE(text->FixedLength);
    EXPECT_EQ(text->Digits, 32);
    EXPECT_EQ(text->ShowZeros, 1);
    EXPECT_EQ(text->ValShown, 1) << "the value input appears with the mode";
}

// Any number is a constant position, a name a variable; a position the
// chosen module does not have is refused and the block keeps its own.
TEST_F(LCDBlocks, OutputDialogReadsEveryNumberAsPositionAndRefusesOnesBeyondTheModule)
{
    NewModule(2, 16);
    TOLCDText* text = NewText(lmText, 3, 1);
    struct Row {
        const char* X;
        const char* Y;
        int Message; // 0: accepted
        uint8_t Column, Line;
        const char* XVariable;
    } rows[] = {
        {"05", "0", 0, 5, 0, ""},    {"+5", "+1", 0, 5, 1, ""},  {" 15 ", "01", 0, 15, 1, ""}, {"_X", "1", 0, 0, 1, "_X"},
        {"16", "0", 484, 0, 0, ""},  {"20", "0", 484, 0, 0, ""}, {"-1", "0", 484, 0, 0, ""},   {"0", "2", 485, 0, 0, ""},
        {"0", "-1", 485, 0, 0, ""},  {"5x", "0", 21, 0, 0, ""},  {"", "0", 21, 0, 0, ""},      {"1", "$1", 21, 0, 0, ""},
    };
    for (const Row& row : rows) {
        // Each row starts the block from the same state, so a refused row can be shown to leave X,
        // Y and XVariable as they were.
        text->X = 3;
        text->Y = 1;
        text->XVariable = "OLDX";
        text->YVariable.clear();
        sink->Messages.clear();
        // The dialog is built directly rather than through EditWith, so its result can be read
        // after accept.
        TDlgLCDText dialog(*text);
        dialog.XEdit->setText(row.X);
        dialog.YEdit->setText(row.Y);
        dialog.accept();
        SCOPED_TRACE(std::string(row.X) + " / " + row.Y);
        if (row.Message) {
            EXPECT_TRUE(Shown(row.Message));
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(text->X, 3);
            EXPECT_EQ(text->Y, 1);
            EXPECT_EQ(text->XVariable, "OLDX");
        } else {
            EXPECT_TRUE(sink->Messages.empty());
            EXPECT_EQ(text->X, row.Column);
            EXPECT_EQ(text->Y, row.Line);
            EXPECT_EQ(text->XVariable, row.XVariable);
            EXPECT_TRUE(text->YVariable.empty());
        }
    }
}

// A narrow display still shows its whole caption: the window is as wide as
// the title needs, the cells stay where they are.
TEST_F(LCDBlocks, TheWindowOfANarrowDisplayShowsItsWholeTitle)
{
    // An 8-character line is narrower than this title. The check requires at least the title's
    // advance plus 64, and more than the 8 cells plus the border.
    TOLCDBase* module = NewModule(1, 8);
    module->Name = "KITCHEN_DISPLAY";
    form->Action("AcSim")->trigger();
    ASSERT_TRUE(SimRunning);
    TLCDDisplay* window = Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "LCD-Modul-KITCHEN_DISPLAY");
    EXPECT_GE(window->width(), QFontMetrics(QApplication::font()).horizontalAdvance(window->windowTitle()) + 64);
    EXPECT_GT(window->width(), window->CellWidth() * 8 + 1);
    // A second trigger of the same action stops the simulation.
    form->Action("AcSim")->trigger();
}

TEST_F(LCDBlocks, SimulationOpensTheWindowThatShowsTheOutputs)
{
    TOLCDBase* module = NewModule(2, 16);
    module->WindowLeft = 40;
    module->WindowTop = 60;
    TOLCDText* title = NewText(lmText, 1, 0);
    title->Texts[0] = "Hello";
    TOLCDText* hex = NewText(lmText, 12, 1);
    hex->Texts[0] = "1A2B";
    form->Action("AcSim")->trigger();
    ASSERT_TRUE(SimRunning);
    TLCDDisplay* window = Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "LCD-Modul-LCD");
    // The width is the larger of the cell grid plus one border pixel and the title width. The
    // height is the grid of 2 lines plus one.
    EXPECT_EQ(window->width(), std::max(window->CellWidth() * 16 + 1, TitleWidth(window->windowTitle())));
    EXPECT_EQ(window->height(), window->CellHeight() * 2 + 1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    title->Trigger->Value = 1;
    hex->Trigger->Value = 1;
    SimTick();
    QApplication::processEvents();
    EXPECT_EQ(module->Display->Visible(0, 16), " Hello          ");

    // A real screenshot where there is a screen to take it from.
    const bool onX = QGuiApplication::platformName() == "xcb";
    // On X a screen grab is taken; elsewhere the widget renders itself. Scaling to the window size
    // makes the cell arithmetic work in window pixels.
    QImage image = onX ? window->screen()->grabWindow(window->winId()).toImage() : window->grab().toImage();
    ASSERT_FALSE(image.isNull());
    image = image.scaled(window->size());
    const std::filesystem::path artefacts = std::filesystem::path(TOVIRA_BINARY_DIR) / "artefacts";
    std::filesystem::create_directories(artefacts);
    EXPECT_TRUE(image.save(QString::fromStdString((artefacts / (onX ? "lcd_window.png" : "lcd_window_offscreen.png")).string())));
    EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(0, 0, 255)) << "LCD background";
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 16; ++x) {
            // Cells start one pixel in from the corner, offset by the border that the width and
            // height also count.
            const bool blank = module->Display->Line(y)[static_cast<size_t>(x)] == ' ';
            const int pixels =
                TextPixels(image, 1 + x * window->CellWidth(), 1 + y * window->CellHeight(), window->CellWidth(),
                           window->CellHeight());
            EXPECT_EQ(pixels > 0, !blank) << "cell " << x << "," << y;
        }

    // The window is moved before stopping, so the check below shows the position is stored back on
    // the module when the simulation stops.
    window->move(120, 140);
    QApplication::processEvents();
    form->Action("AcSim")->trigger();
    EXPECT_EQ(Window(), nullptr);
    EXPECT_EQ(module->Display, nullptr);
    EXPECT_EQ(title->Display, nullptr);
    EXPECT_EQ(module->WindowLeft, 120) << "the window opens where it was left";
    EXPECT_EQ(module->WindowTop, 140);
}
