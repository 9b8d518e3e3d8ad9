// The sheet window's zoom, scrolling, keys, closing and drawing.

#include "SheetTestSupport.h"

#include "support/TestBlock.h"

#include "app/sheet/QtCanvas.h"

#include "model/InfFiles.h"
#include "model/OAnschluss.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/SettingsFile.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <functional>
#include <string>

namespace {

using WorkWinTest = TSheetTest;

// One row of the zoom table. The zoom set first, the action run on the fixture, and the zoom
// expected afterwards; Name becomes the instance's suffix.
struct TZoomCase {
    const char* Name;
    int Start;
    std::function<void(TSheetTest&)> Act;
    int Expected;
};

class ZoomTest : public TSheetTest, public ::testing::WithParamInterface<TZoomCase> {};

// The start zoom is set directly, so every row begins from a known value regardless of earlier
// tests.
TEST_P(ZoomTest, StaysWithinItsLimits)
{
    Window().SheetSetZoom(GetParam().Start);
    GetParam().Act(*this);
    EXPECT_EQ(Window().Zoom(), GetParam().Expected);
}

// Buttons step by 1000 and Ctrl+wheel by 500, and both stop at 1000 and 20000. One-to-one returns
// to 4000, a plain wheel leaves the zoom alone, and a stored 0 is clamped up to 1000.
const TZoomCase zoomCases[] = {
    {"ZoomInButton", 4000, [](TSheetTest&) { SheetZoomIn(); }, 3000},
    {"ZoomInButtonAt1000", 1000, [](TSheetTest&) { SheetZoomIn(); }, 1000},
    {"ZoomOutButton", 4000, [](TSheetTest&) { SheetZoomOut(); }, 5000},
    {"ZoomOutButtonAt20000", 20000, [](TSheetTest&) { SheetZoomOut(); }, 20000},
    {"OneToOneButton", 7000, [](TSheetTest&) { SheetZoomOneToOne(); }, 4000},
    {"CtrlWheelUp", 4000, [](TSheetTest& t) { t.Wheel(true, Qt::ControlModifier); }, 3500},
    {"CtrlWheelUpAt1000", 1000, [](TSheetTest& t) { t.Wheel(true, Qt::ControlModifier); }, 1000},
    {"CtrlWheelDown", 4000, [](TSheetTest& t) { t.Wheel(false, Qt::ControlModifier); }, 4500},
    {"CtrlWheelDownAt20000", 20000, [](TSheetTest& t) { t.Wheel(false, Qt::ControlModifier); }, 20000},
    {"PlainWheelScrollsInstead", 4000, [](TSheetTest& t) { t.Wheel(false, {}); }, 4000},
    {"ZoomFromADamagedSettingIsClamped", 4000, [](TSheetTest& t) { t.Window().SheetSetZoom(0); }, 1000},
};

// The name generator turns each row into Sheet/ZoomTest.<Name>, so a failure names its case.
INSTANTIATE_TEST_SUITE_P(Sheet, ZoomTest, ::testing::ValuesIn(zoomCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(WorkWinTest, ZoomKeepsTheSheetPointInTheMiddle)
{
    TWorkWin& w = Window();
    w.CentreOn(2000, 1500);
    w.SheetSetZoom(8000);
    // The viewport's middle in device pixels is the scroll position plus half the viewport.
    // SheetDPtoLP turns it back into sheet units, and 10 units of tolerance cover rounding at zoom
    // 8000.
    const QSize half = w.viewport()->size() / 2;
    const QPoint middle = w.SheetDPtoLP(QPoint(w.horizontalScrollBar()->value(), w.verticalScrollBar()->value()) +
                                        QPoint(half.width(), half.height()));
    EXPECT_NEAR(middle.x(), 2000, 10);
    EXPECT_NEAR(middle.y(), 1500, 10);
}

TEST_F(WorkWinTest, WheelScrollsFiftyPixelsVerticallyOrWithShiftHorizontally)
{
    TWorkWin& w = Window();
    // Each notch moves 50, Shift moves the horizontal bar instead, and an upward notch undoes the
    // downward one. ScrollOffset reports (horizontal, vertical).
    Wheel(false, {});
    EXPECT_EQ(w.verticalScrollBar()->value(), 50);
    Wheel(false, Qt::ShiftModifier);
    EXPECT_EQ(w.horizontalScrollBar()->value(), 50);
    Wheel(true, {});
    EXPECT_EQ(w.verticalScrollBar()->value(), 0);
    EXPECT_EQ(w.ScrollOffset(), QPoint(50, 0));
}

TEST_F(WorkWinTest, ScrollKeysMoveByPageAndToTheEnds)
{
    TWorkWin& w = Window();
    QScrollBar* h = w.horizontalScrollBar();
    QScrollBar* v = w.verticalScrollBar();
    // PageDown moves 100 vertically, Shift switches it to the horizontal bar, End goes to both
    // maxima and Home back to zero.
    QTest::keyClick(&w, Qt::Key_PageDown);
    EXPECT_EQ(v->value(), 100);
    QTest::keyClick(&w, Qt::Key_PageDown, Qt::ShiftModifier);
    EXPECT_EQ(h->value(), 100);
    QTest::keyClick(&w, Qt::Key_End);
    EXPECT_EQ(h->value(), h->maximum());
    EXPECT_EQ(v->value(), v->maximum());
    // The scroll range reaches 50 units beyond the sheet.
    EXPECT_EQ(h->maximum() + w.viewport()->width(), 4050);
    QTest::keyClick(&w, Qt::Key_Home);
    EXPECT_EQ(QPoint(h->value(), v->value()), QPoint(0, 0));
}

TEST_F(WorkWinTest, DigitKeysOpenPagesOneToTen)
{
    // Key n opens page n - 1 and key 0 the tenth page, so 1, 0, 5 record pages 0, 9, 4.
    for (Qt::Key key : {Qt::Key_1, Qt::Key_0, Qt::Key_5})
        QTest::keyClick(&Window(), key);
    EXPECT_EQ(commands.OpenedPages, (std::vector<int>{0, 9, 4}));
}

TEST_F(WorkWinTest, DeleteKeyRemovesTheSelectionOfThisPageOnly)
{
    SetSheetCommands(nullptr); // the standing delete action
    // Both gates are selected (Value 1), but only the one on the shown page 0 is deleted. The
    // recording commands are set again at the end for the remaining checks.
    TOBauteil* here = AddGate(100, 100);
    TOBauteil* other = AddGate(100, 100);
    other->Page = 1;
    here->Value = 1;
    other->Value = 1;
    QTest::keyClick(&Window(), Qt::Key_Delete);
    ASSERT_EQ(ObjList.size(), 1u);
    EXPECT_EQ(ObjList.at(0), other);
    SetSheetCommands(&commands);
}

TEST_F(WorkWinTest, ChangingThePageClearsTheSelection)
{
    TOBauteil* gate = AddGate(100, 100);
    gate->Value = 1;
    // Setting the page already shown keeps the selection; a real change clears Value to 0 and
    // updates CurrentPage.
    SetCurrentSheetPage(0);
    EXPECT_EQ(gate->Value, 1);
    SetCurrentSheetPage(1);
    EXPECT_EQ(gate->Value, 0);
    EXPECT_EQ(CurrentPage, 1);
}

TEST_F(WorkWinTest, CloseWritesTheWindowKeysAndForgetsThePage)
{
    // Building a window for page 3 registers it in WorkWindows[3]. Closing it unregisters it, sets
    // CurrentPage to -1 and InsertType to 0, and stores zoom, width and height under Windows with
    // the page number appended.
    TWorkWin* w = new TWorkWin(3);
    w->resize(500, 400);
    w->show();
    w->SheetSetZoom(6000);
    CurrentPage = 3;
    InsertType = otGatter;
    ASSERT_EQ(WorkWindows[3], w);
    EXPECT_TRUE(w->close());
    EXPECT_EQ(WorkWindows[3], nullptr);
    EXPECT_EQ(CurrentPage, -1);
    EXPECT_EQ(InsertType, 0);

    TInfFile ini;
    ini.IniLoad(GetProgramIniName());
    // A read default of 0 makes a key that was never written fail the check.
    EXPECT_EQ(ini.IniReadInteger("Windows", "WindowZoom3", 0), 6000);
    EXPECT_EQ(ini.IniReadInteger("Windows", "WindowW3", 0), 500);
    EXPECT_EQ(ini.IniReadInteger("Windows", "WindowH3", 0), 400);
    ini.IniFlushAndFree();
    // Processes deferred deletions posted during close, so the closed window does not outlive the
    // test.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(WorkWinTest, ReopenedWindowTakesItsRememberedZoom)
{
    TWorkWin* w = OpenWorkWindow(4);
    ASSERT_NE(w, nullptr);
    // Zoom stored by close is read back when the same page is opened again, and the reopened page
    // becomes current.
    w->SheetSetZoom(9000);
    w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TWorkWin* again = OpenWorkWindow(4);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Zoom(), 9000);
    EXPECT_EQ(CurrentPage, 4);
    delete again;
}

TEST_F(WorkWinTest, CloseIsRefusedWhileSimulating)
{
    TWorkWin& w = Window();
    // While SimRunning is set, close() returns false and the window stays registered. The flag is
    // reset before the last check so later tests start stopped.
    SimRunning = true;
    EXPECT_FALSE(w.close());
    SimRunning = false;
    EXPECT_EQ(WorkWindows[0], &w);
}

TEST_F(WorkWinTest, CaptionFollowsTheLanguage)
{
    TWorkWin& w = Window();
    // Languages 1, 2 and 3 give the German, English and Italian captions; the fixture's window is
    // page 0, shown as Seite/Page/Pagina 1.
    w.SetLanguage(1);
    EXPECT_EQ(w.windowTitle(), QString("Funktions-Plan Seite 1"));
    w.SetLanguage(2);
    EXPECT_EQ(w.windowTitle(), QString("Sheet Page 1"));
    w.SetLanguage(3);
    EXPECT_EQ(w.windowTitle(), QString("Seleziona-Pagina 1"));
}

// ---- drawing ----------------------------------------------------------------

class RenderTest : public TSheetTest {
protected:
    RenderTest()
    {
        // Fixed colours let pixels be compared exactly. Grid and 3D style are off so only the
        // elements and wires leave colour on the black sheet.
        ColorSettings.BackColor = 0x000000;
        ColorSettings.ObjectBorderColor = 0x0000FF; // red, in blue-green-red order
        ColorSettings.ObjectBackColor = 0x404040;
        ColorSettings.LineBitColor = 0xFF0000;      // blue
        ColorSettings.GridColor = 0x00FF00;         // green
        EnvSettings.Style3D = false;
        EnvSettings.Grid = false;
    }
};

TEST_F(RenderTest, PageShowsElementsAndWiresInTheConfiguredColours)
{
    TOBauteil* gate = AddGate(100, 100);
    TOKnoten* left = AddNode(300, 400);
    TOKnoten* right = AddNode(500, 400);
    // Two nodes at y 400 joined by a wire, so (400, 400) lies midway on it.
    NodeConnect(left, right);
    const QImage image = Window().PageImage();

    // The body's left edge in the border colour, its inside in the back colour.
    EXPECT_EQ(image.pixelColor(gate->X + 10, gate->Y + 5), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(gate->X + 25, gate->Y + 10), QColor(0x40, 0x40, 0x40));
    // A bit wire in the bit colour, one pixel wide outside the 3D style.
    EXPECT_EQ(image.pixelColor(400, 400), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(400, 401), QColor(Qt::black));
    // Empty sheet in the background colour.
    EXPECT_EQ(image.pixelColor(700, 200), QColor(Qt::black));
}

TEST_F(RenderTest, GrabShowsThePageAsDrawnAndTheGridWhenSwitchedOn)
{
    EnvSettings.Grid = true;
    AddGate(100, 100);
    TWorkWin& w = Window();
    // grab() renders the viewport through its paint path, grid included. (600, 500) is on a grid
    // dot and (605, 505) between dots.
    const QImage grabbed = w.viewport()->grab().toImage();
    EXPECT_EQ(grabbed.pixelColor(110, 105), QColor(255, 0, 0));
    EXPECT_EQ(grabbed.pixelColor(600, 500), QColor(0, 255, 0)); // a grid dot
    EXPECT_EQ(grabbed.pixelColor(605, 505), QColor(Qt::black));
}

TEST_F(RenderTest, HalfZoomDrawsTheElementTwiceAsLarge)
{
    TOBauteil* gate = AddGate(100, 100);
    TWorkWin& w = Window();
    w.SheetSetZoom(2000);
    // Home puts the scroll back to zero after the zoom change. Image pixels are then the sheet
    // coordinates doubled, so the body's left edge at X+10 shows at 2*(X+10).
    QTest::keyClick(&w, Qt::Key_Home);
    const QImage image = w.PageImage();
    EXPECT_EQ(image.pixelColor(2 * (gate->X + 10), 2 * (gate->Y + 5)), QColor(255, 0, 0));
}

TEST_F(RenderTest, WirePreviewIsDrawnOverThePage)
{
    TOBauteil* gate = AddGate(100, 100);
    TOBauteil* out = nullptr;
    // The gate's output pin is found among its children by type; the press starts 10 units left of
    // that pin's wire point.
    for (TOBauteil* child = gate->FirstChild; child; child = child->NextSibling)
        if (child->Typ == otOutput)
            out = child;
    ASSERT_NE(out, nullptr);
    EnvSettings.DragDir = 1;
    const QPoint s = WirePoint(*out);
    Press(s - QPoint(10, 0));
    Move(s + QPoint(200, 100));
    const QImage grabbed = Window().viewport()->grab().toImage();
    // The preview's first leg runs horizontally from the pin, so s.x()+100 on its row is green in
    // the grab. The page image stays black there, so the preview is painted over the viewport, not
    // into the page.
    EXPECT_EQ(grabbed.pixelColor(s.x() + 100, s.y()), QColor(0, 255, 0));
    EXPECT_EQ(Window().PageImage().pixelColor(s.x() + 100, s.y()), QColor(Qt::black));
}

// A value box of the simulation stays at its sheet point when the window
// scrolls and goes when the simulation stops.
TEST_F(RenderTest, ValueBoxesShowAtTheirSheetPointWhileSimulating)
{
    TOBauteil* gate = AddGate(100, 100);
    TWorkWin& w = Window();
    // The page is drawn once before the box exists, so the box is added to an already painted
    // page.
    w.PageImage();
    SimRunning = 1;
    gate->DrawInfoLabel(300, 300, 42);
    EXPECT_EQ(w.PageImage().pixelColor(302, 302), QColor(0, 0, 255)); // the box's blue
    // After scrolling by (100, 50), the box drawn at sheet (300, 300) shows at (202, 252) and its
    // old place is cleared.
    w.horizontalScrollBar()->setValue(100);
    w.verticalScrollBar()->setValue(50);
    EXPECT_EQ(w.ScrollOffset(), QPoint(100, 50));
    EXPECT_EQ(w.PageImage().pixelColor(202, 252), QColor(0, 0, 255));
    EXPECT_EQ(w.PageImage().pixelColor(302, 302), QColor(Qt::black)) << "nothing left at the old place";
    // Once the simulation stops, a redraw removes the box.
    SimRunning = 0;
    w.Redraw();
    EXPECT_EQ(w.PageImage().pixelColor(202, 252), QColor(Qt::black));
}

} // namespace

namespace {

TEST_F(RenderTest, ElementsOutsideTheWindowFollowTheScrollForHitTests)
{
    TOBauteil* gate = AddGate(100, 100);
    TWorkWin& w = Window();
    // The gate at (100, 100) is far outside the view once centred on (3000, 3000); the assertion
    // proves the scroll happened. Neither its sheet point nor its DrawX/DrawY point finds it.
    w.CentreOn(3000, 3000);
    w.PageImage();
    ASSERT_GT(w.ScrollOffset().x(), 1000);
    EXPECT_EQ(FindElementAt(125, 110, 0), nullptr);
    EXPECT_EQ(FindElementAt(gate->DrawX + 25, gate->DrawY + 10, 0), nullptr);
}

// Counts how often it is drawn.
class TCountingBlock : public TTestBlock {
public:
    using TTestBlock::TTestBlock;
    // Counts each call, then draws as the test block does.
    void Draw(TCanvas& canvas, int x, int y) override
    {
        ++Draws;
        TTestBlock::Draw(canvas, x, y);
    }
    int Draws = 0;
};

TCountingBlock* AddCountingBlock(int x, int y)
{
    // The list takes ownership; the cast relies on Append returning the element just given.
    return static_cast<TCountingBlock*>(ObjList.Append(std::make_unique<TCountingBlock>(x, y)));
}

// A redraw costs what the window shows, not what the page holds; yet the
// elements outside are hit once scrolled into view, and a node between two
// pins outside still moves to the middle of its wire as a drawn one does.
TEST_F(RenderTest, ElementsOutsideTheWindowAreNotDrawn)
{
    TCountingBlock* seen = AddCountingBlock(100, 100);
    TCountingBlock* left = AddCountingBlock(3000, 3000);
    TCountingBlock* right = AddCountingBlock(3400, 3000);
    // The node sits between left's pin 1 and right's pin 0, both far outside the view.
    TOKnoten* node = AddNode(3100, 3005);
    NodeConnect(node, left->Pin(1));
    NodeConnect(node, right->Pin(0));
    Window().PageImage();
    EXPECT_EQ(seen->Draws, 1);
    EXPECT_EQ(left->Draws + right->Draws, 0);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    left->Pin(1)->AbsolutePos(x0, y0);
    right->Pin(0)->AbsolutePos(x1, y1);
    ASSERT_EQ(y0, y1);
    ASSERT_LT(x0, x1);
    // Even undrawn, the node moves to the wire's middle on a grid of 10 plus 5. E.g. pins at 3040
    // and 3400: 3040 + 180 = 3220, (3225 / 10) * 10 = 3220, + 5 = 3225.
    EXPECT_EQ(node->X, (x0 + (x1 - x0) / 2 + 5) / 10 * 10 + 5);

    // After centring on (3200, 3000), left is drawn once and hit at its draw position; seen, now
    // outside, is not drawn again.
    Window().CentreOn(3200, 3000);
    Window().PageImage();
    EXPECT_EQ(seen->Draws, 1);
    EXPECT_EQ(left->Draws, 1);
    EXPECT_EQ(FindElementAt(left->DrawX + 15, left->DrawY + 2, 0), left);
}

} // namespace

namespace {

// The page as it must look in the window: every element of the page drawn,
// none left out, on an image of the window's size.
QImage DrawnWhole(TWorkWin& w)
{
    // Reference image: background fill and scale DefaultZoom / Zoom, so zoom 2000 draws twice as
    // large as 4000. Then the sheet frame at width 3 and every element of the window's page, with
    // no cut to the view.
    QImage image(w.viewport()->size(), QImage::Format_RGB32);
    image.fill(ToQColor(ColorSettings.BackColor));
    QPainter painter(&image);
    const double scale = double(TWorkWin::DefaultZoom) / w.Zoom();
    painter.scale(scale, scale);
    TQtCanvas canvas(painter);
    const QPoint off = w.ScrollOffset();
    canvas.SetClearBrush();
    canvas.SetPen(ColorSettings.GridColor, 3);
    canvas.Rectangle(-off.x(), -off.y(), SheetSize - off.x(), SheetSize - off.y());
    canvas.SetPen(ColorSettings.GridColor, 1);
    canvas.SetFont(SheetFont());
    for (const auto& element : ObjList)
        if (element->Page == w.Page())
            element->Draw(canvas, -off.x(), -off.y());
    return image;
}

// The parameter is the zoom, spanning 1000 to 20000.
class WindowCutTest : public RenderTest, public ::testing::WithParamInterface<int> {};

// Elements all around the window's edges, with long names and wires that
// reach in from outside: the redraw leaves out what lies outside, and the
// window must still show exactly the pixels of the whole page.
TEST_P(WindowCutTest, ShowsThePixelsOfThePageDrawnWhole)
{
    EnvSettings.ShowNetNames = true;
    TWorkWin& w = Window();
    w.SheetSetZoom(GetParam());
    w.CentreOn(2000, 2000);
    const QPoint off = w.ScrollOffset();
    // The visible area in sheet units. Gates are laid from 700 units left and 300 above the view
    // to 300 beyond it, every 90 across and 70 down. Every third gets a long name, whose text can
    // reach into the view.
    const QSize seen(w.SheetDPtoLP(w.viewport()->width()), w.SheetDPtoLP(w.viewport()->height()));
    int count = 0;
    for (int y = off.y() - 300; y < off.y() + seen.height() + 300; y += 70) {
        for (int x = off.x() - 700; x < off.x() + seen.width() + 300; x += 90) {
            TOBauteil* gate = AddGate(x, y);
            if (++count % 3 == 0)
                gate->Name = "A_LONG_GATE_NAME_" + std::to_string(count);
        }
    }
    // Wires across the left and the top edge, their nodes outside.
    TOKnoten* outsideLeft = AddNode(off.x() - 250, off.y() + 105);
    NodeConnect(outsideLeft, AddNode(off.x() + 150, off.y() + 105));
    TOKnoten* outsideTop = AddNode(off.x() + 205, off.y() - 150);
    NodeConnect(outsideTop, AddNode(off.x() + 205, off.y() + 200));
    w.Redraw();

    // copy() keeps a snapshot of the window's page before DrawnWhole draws the reference.
    const QImage shown = w.PageImage().copy();
    EXPECT_TRUE(shown == DrawnWhole(w)) << "zoom " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Sheet, WindowCutTest, ::testing::Values(1000, 2000, 4000, 7000, 20000));

// A level the simulation changes shows at once, in the page drawn anew.
TEST_F(RenderTest, LevelsTheCoreChangesShowInThePageAtOnce)
{
    TOKnoten* left = AddNode(300, 400);
    TOKnoten* right = AddNode(500, 400);
    NodeConnect(left, right);
    // Before the change the wire is in the bit colour.
    EXPECT_EQ(Window().PageImage().pixelColor(400, 400), QColor(0, 0, 255));
    // 0x00FFFF in blue-green-red order is yellow. After SetValue(1) during simulation, the wire
    // shows in that colour without an explicit redraw.
    ColorSettings.ObjectSelectedBorderColor = 0x00FFFF; // yellow
    SimRunning = 1;
    left->SetValue(1);
    SimRunning = 0;
    EXPECT_EQ(Window().PageImage().pixelColor(400, 400), QColor(255, 255, 0));
}

} // namespace

namespace {

// The right-click road: snapshot, the element's dialog, refresh. Only OK
// changes the plan, so only OK marks the project modified.
TEST_F(WorkWinTest, OnlyADialogClosedWithOkMarksTheProjectModified)
{
    TOBauteil* gate = AddGate(100, 100);
    // Cancel first, then OK, each starting from an unchanged project. A right click at (125, 110)
    // lands on the gate at (100, 100), whose dialog the opener records; only the OK round clears
    // ProjectUnchanged.
    for (const bool ok : {false, true}) {
        ProjectUnchanged = 1;
        opener.Answer = ok;
        Press({125, 110}, Qt::RightButton);
        Release({125, 110}, Qt::RightButton);
        EXPECT_EQ(opener.Edited.back(), gate);
        EXPECT_EQ(ProjectUnchanged, ok ? 0 : 1) << (ok ? "OK" : "Cancel");
    }
}

} // namespace
