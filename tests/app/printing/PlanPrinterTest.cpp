/*
 * Tests plan printing. PrintOrder picks the pages of a job: it skips empty pages, keeps a range in
 * the order typed and repeats the whole set per copy. PrintPlan writes those pages through a
 * QPrinter, and HeaderLines builds the header text per language. PrintSheets lays one sheet page
 * into a frame with a header box and returns the transform and rectangles it used. The fixture
 * saves and restores the globals these tests change; the menu tests go through the main form and
 * the shared program printer, and reset its file name afterwards.
 */
#include "app/printing/PlanPrinter.h"


#include "MainFormFixture.h"
#include "SheetTestSupport.h"
#include "app/printing/PrinterSetup.h"
#include "app/sheet/WorkWin.h"
#include "blocks/logic/OGatter.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>

#include <algorithm>

namespace {

// Counts page objects in the written PDF.
int PdfPageCount(const QString& file)
{
    QFile pdf(file);
    EXPECT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray data = pdf.readAll();
    // The trailing \b keeps "/Type /Pages", the page tree node, out of the count, because an "s"
    // after "Page" is no word boundary.
    static const QRegularExpression page(R"(/Type\s*/Page\b)");
    // Latin-1 maps each byte to one character, so binary streams in the file cannot upset the text
    // search.
    return int(QString::fromLatin1(data).count(page));
}

class PlanPrinting : public TSheetTest {
public:
    // Printing depends on these globals, and the tests set them. Restoring them in the destructor
    // keeps one test's project, file name or language from reaching the next test.
    PlanPrinting() : savedSettings_(ProjectSettings), savedFile_(ProjectFileName), savedLanguage_(Language) {}
    ~PlanPrinting() override
    {
        ProjectSettings = savedSettings_;
        ProjectFileName = savedFile_;
        Language = savedLanguage_;
    }

    // A gate on each of these shown page numbers (1-based).
    void GatesOnPages(std::initializer_list<int> pages)
    {
        // Page is 0-based on the element, so a shown page 5 is stored as 4.
        for (int n : pages)
            AddGate(200, 200)->Page = n - 1;
    }

    // Pages in a PDF written by the printer.
    int PdfPages(const TPrintJob& job)
    {
        // Each call writes the same file, so the count is always for the job just printed.
        const QString file = QString::fromStdString((configFolder.Path() / "plan.pdf").string());
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        EXPECT_EQ(PrintPlan(printer, job), TPrintOutcome::Printed);
        return PdfPageCount(file);
    }

private:
    TProjectSettings savedSettings_;
    std::string savedFile_;
    int savedLanguage_;
};

// From may be greater than To; PrintOrder then runs the range downwards.
TPrintJob Range(int from, int to)
{
    TPrintJob job;
    job.Range = TPrintJob::PageRange;
    job.From = from;
    job.To = to;
    return job;
}

TEST_F(PlanPrinting, OrderSkipsEmptyPagesRunsRangesDownwardsAndRepeatsWholeSetsPerCopy)
{
    // Page 4 stays empty, so every order below must leave it out.
    GatesOnPages({1, 2, 3, 5});
    TPrintJob twoCopies;
    twoCopies.Copies = 2;
    TPrintJob selection;
    selection.Range = TPrintJob::Selection;
    // CurrentPage is 0-based: 2 is shown page 3, which is what a selection prints.
    CurrentPage = 2;
    const struct {
        TPrintJob Job;
        std::vector<int> Pages;
    } cases[] = {
        {TPrintJob{}, {1, 2, 3, 5}},
        {selection, {3}},
        {Range(2, 5), {2, 3, 5}},
        {Range(5, 2), {5, 3, 2}},
        {Range(4, 4), {}},
        {twoCopies, {1, 2, 3, 5, 1, 2, 3, 5}},
    };
    // Two copies give 1,2,3,5,1,2,3,5, repeating the whole set, not 1,1,2,2,….
    for (const auto& c : cases)
        EXPECT_EQ(PrintOrder(c.Job), c.Pages) << "range " << c.Job.Range << " " << c.Job.From << ".." << c.Job.To;
}

TEST_F(PlanPrinting, PdfHoldsOnePagePerPrintedSheetPage)
{
    GatesOnPages({1, 5});
    EXPECT_EQ(PdfPages(TPrintJob{}), 2);
    EXPECT_EQ(PdfPages(Range(5, 1)), 2);
    TPrintJob twoCopies;
    twoCopies.Copies = 2;
    EXPECT_EQ(PdfPages(twoCopies), 4);
    // Pages 2 to 4 hold no gate, so PrintPlan reports NothingToPrint instead of writing an empty
    // PDF.
    QPrinter nothing;
    nothing.setOutputFormat(QPrinter::PdfFormat);
    nothing.setOutputFileName(QString::fromStdString((configFolder.Path() / "empty.pdf").string()));
    EXPECT_EQ(PrintPlan(nothing, Range(2, 4)), TPrintOutcome::NothingToPrint);
}

TEST_F(PlanPrinting, HeaderNamesProjectVersionDeviceDatesAndPage)
{
    ProjectFileName = "/home/user/plans/lamp.pic";
    ProjectSettings.VersionMajor = 2;
    ProjectSettings.VersionMinor = 7;
    ProjectSettings.VersionBuild = 31;
    ProjectSettings.DeviceName = "PIC16F887";
    ProjectSettings.Created = 45000; // 15 March 2023
    // This is one and a half days after Created, and the header shows the next day: the time of
    // day is dropped.
    ProjectSettings.LastChange = 45001.5;
    // The dates in the language's short format.
    Language = 2;
    // Language 2 gives English words with a four-digit year. Language 1 gives German words with a
    // two-digit year separated by dots.
    EXPECT_EQ(HeaderLines(5), (QStringList{"Project: lamp.pic", "Version: 2.7.31  -  Proz.: PIC16F887",
                                           "Created at: 15/03/2023", "Last change: 16/03/2023", "Page 5"}));
    Language = 1;
    EXPECT_EQ(HeaderLines(1), (QStringList{"Projekt: lamp.pic", "Version: 2.7.31  -  Proz.: PIC16F887",
                                           "angelegt am: 15.03.23", QString::fromUtf8("letzte Änderung: 16.03.23"),
                                           "Seite 1"}));
    Language = 3;
    const QStringList italian = HeaderLines(2);
    EXPECT_EQ(italian.last(), "Pagina 2");
    EXPECT_EQ(italian.first(), "Progetto: lamp.pic");
    // Only the end of the Italian date line is checked; its label is not.
    EXPECT_TRUE(italian[2].endsWith(": 15/03/23")) << italian[2].toStdString();
}

// qGray under 128 counts as black ink on the reference image.
bool Dark(QRgb pixel) { return qGray(pixel) < 128; }
// Scaled thin strokes turn grey rather than black.
bool Inked(QRgb pixel) { return qGray(pixel) < 224; }

// Share of the dark pixels of a that have ink of b within two pixels.
double Matched(const QImage& a, const QImage& b, const QRect& area)
{
    // For each dark pixel of a in area, b counts as matching if any pixel in the 5 by 5 square
    // around it is inked. b.valid keeps the search inside b at the image edges. For example, 950
    // matches out of 1000 dark pixels gives 0.95; no dark pixel gives 0.
    int dark = 0, matched = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!Dark(a.pixel(x, y)))
                continue;
            ++dark;
            bool found = false;
            for (int dy = -2; dy <= 2 && !found; ++dy)
                for (int dx = -2; dx <= 2 && !found; ++dx)
                    found = b.valid(x + dx, y + dy) && Inked(b.pixel(x + dx, y + dy));
            matched += found;
        }
    return dark ? double(matched) / dark : 0;
}

TEST_F(PlanPrinting, PrintedPageShowsTheScreenDrawingAtTheSamePlaces)
{
    // With no grid, the screen image holds only the elements, so grid dots cannot count as
    // unmatched ink.
    EnvSettings.Grid = 0;
    AddGate(100, 120);
    AddGate(500, 400);
    AddGate(300, 700);
    // Page 1 is the second sheet page, so this gate must not appear when page 0 is printed.
    AddGate(900, 300)->Page = 1; // not on this page

    TPrintColours colours;
    TWorkWin screen(0);
    screen.resize(1100, 1100);
    screen.show();
    QCoreApplication::processEvents();
    // The window is made larger than 1000 so that the viewport still covers the 1000 by 1000 part
    // that is copied after scroll bars and frame.
    ASSERT_GE(screen.viewport()->width(), 1000);
    ASSERT_GE(screen.viewport()->height(), 1000);
    const QImage sheet = screen.PageImage().copy(0, 0, 1000, 1000);

    // A4 at 96 pixels per inch is 794 by 1123.
    const QSize a4(794, 1123); // 96 per inch
    QImage printed(a4, QImage::Format_RGB32);
    printed.fill(Qt::white);
    QPainter painter(&printed);
    const TPageLayout layout = PrintSheets(painter, a4, 96, 96, false, 1);
    painter.end();

    QImage mapped(a4, QImage::Format_RGB32);
    mapped.fill(Qt::white);
    // The screen image is drawn through the same Sheet transform PrintSheets used, which gives
    // where each screen pixel should land on paper.
    QPainter mapper(&mapped);
    mapper.setRenderHint(QPainter::SmoothPixmapTransform);
    mapper.setTransform(layout.Sheet);
    mapper.drawImage(0, 0, sheet);
    mapper.end();

    // Inside the frame, above the header box: the elements only.
    const QRect area = layout.Sheet.mapRect(QRect(80, 100, 580, 720)).intersected(layout.Frame.adjusted(3, 3, -3, -3));
    // The check runs both ways: printed ink must be on screen, and screen ink must be printed.
    // Either check alone would pass an image with too little ink.
    EXPECT_GT(Matched(printed, mapped, area), 0.9);
    EXPECT_GT(Matched(mapped, printed, area), 0.9);
    // In portrait the wider margin is on the left (74) and the other sides get 37. The header box
    // ends one pixel inside the frame's bottom right corner.
    EXPECT_EQ(layout.Frame, QRect(QPoint(74, 37), QPoint(794 - 37, 1123 - 37)));
    EXPECT_EQ(layout.HeaderBox.bottomRight(), QPoint(794 - 37, 1123 - 37) - QPoint(1, 1));
}

TEST_F(PlanPrinting, DrawingThatWouldReachUnderTheHeaderBoxEndsAboveIt)
{
    // Nearly the page's proportions: at full width the corner would lie under the header box.
    AddGate(100, 100);
    // A gate at 3000,2000 makes the drawing almost as wide as it is tall compared with the page,
    // so scaling to full width would put its corner under the header box.
    TOBauteil* far = AddGate(3000, 2000);
    const QSize landscape(1123, 794);
    QImage image(landscape, QImage::Format_RGB32);
    QPainter painter(&image);
    const TPageLayout layout = PrintSheets(painter, landscape, 96, 96, true, 1);
    painter.end();
    // The corner is taken 10 units past the gate's bottom right edge.
    const QPointF corner = layout.Sheet.map(QPointF(far->X + far->Width + 10, far->Y + far->Height + 10));
    // One pixel of slack allows for rounding in the transform.
    EXPECT_LE(corner.y(), layout.HeaderBox.top() + 1.0);
    EXPECT_LT(corner.x(), layout.Frame.right() - 50); // narrowed to keep the proportions
    // In landscape the wide margin moves to the top.
    EXPECT_EQ(layout.Frame.topLeft(), QPoint(37, 74)); // landscape: 2 cm at the top
}

// Wire names stand left of an element's input pins: the area printed takes
// them in, so nothing is drawn into the margin left of the frame.
TEST_F(PlanPrinting, WireNamesLeftOfTheFirstElementStayInsideTheFrame)
{
    TPrintColours colours;
    TOBauteil* gate = AddGate(100, 100);
    // The signal name puts wire text left of the gate's first input. This is the leftmost drawing,
    // so it sets where the printed area starts.
    static_cast<TOGatter*>(gate)->Inputs[0]->SetSignalName("RB.0");
    const QSize a4(794, 1123);
    QImage printed(a4, QImage::Format_RGB32);
    printed.fill(Qt::white);
    QPainter painter(&printed);
    const TPageLayout layout = PrintSheets(painter, a4, 96, 96, false, 1);
    painter.end();
    int inMargin = 0;
    // Only the rows inside the frame, 3 pixels in, are scanned, and only up to 2 pixels before the
    // frame's left edge, so the frame line itself is not counted as ink.
    for (int y = layout.Frame.top() + 3; y < layout.Frame.bottom() - 3; ++y)
        for (int x = 0; x < layout.Frame.left() - 2; ++x)
            inMargin += Inked(printed.pixel(x, y));
    EXPECT_EQ(inMargin, 0);
}

class PrintAction : public TMainFormTest {};

TEST_F(PrintAction, PrintMenuWritesAPdfOfTheNonEmptyPages)
{
    // Gates on pages 0 and 3 leave pages 1 and 2 empty, so the PDF must hold 2 pages.
    AddGate(0, 100, 100);
    AddGate(3, 300, 200);
    const QString file = QString::fromStdString((folder.Path() / "menu.pdf").string());
    QPrinter& printer = ProgramPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    ASSERT_TRUE(WithDialog([&] { form->Action("AcPrint")->trigger(); }, [](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), "PrintDialog");
        static_cast<QDialog*>(dialog)->accept();
    }));
    // ProgramPrinter is shared, so its output file is cleared here so that later tests cannot
    // write into this test's folder.
    printer.setOutputFileName(QString());
    EXPECT_EQ(PdfPageCount(file), 2);
    // The Printing flag must drop again once the job ends.
    EXPECT_FALSE(Printing);
}

// Chooses the page range from..to in the real print dialog, typed as a user does.
void TypeRange(QWidget* dialog, int from, int to)
{
    // These object names are the child widgets of Qt's print dialog.
    auto* byNumbers = dialog->findChild<QRadioButton*>("printRange");
    auto* fromBox = dialog->findChild<QSpinBox*>("from");
    auto* toBox = dialog->findChild<QSpinBox*>("to");
    ASSERT_TRUE(byNumbers && fromBox && toBox);
    byNumbers->setChecked(true);
    for (auto [box, value] : {std::pair{fromBox, from}, std::pair{toBox, to}}) {
        // Ctrl+A selects the spin box text, so the typed number replaces the old value instead of
        // adding digits to it.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QString::number(value));
    }
    static_cast<QDialog*>(dialog)->accept();
}

TEST_F(PrintAction, ARangeTypedDownwardsPrintsEveryPageOfItInThatOrder)
{
    TPrintJob job;
    ASSERT_TRUE(WithDialog([&] { EXPECT_TRUE(ShowPrintDialog(form.get(), job)); },
                           [](QWidget* dialog) { TypeRange(dialog, 5, 2); }));
    // The dialog keeps 5..2 as typed and does not swap it, so PrintOrder can run it downwards.
    EXPECT_EQ(job.Range, TPrintJob::PageRange);
    EXPECT_EQ(job.From, 5);
    EXPECT_EQ(job.To, 2);

    // Every page 0 to 5 holds a gate, so the range 5 down to 2 prints all 4 of its pages.
    for (int page = 0; page < 6; ++page)
        AddGate(page, 100, 100);
    const QString file = QString::fromStdString((folder.Path() / "range.pdf").string());
    QPrinter& printer = ProgramPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    ASSERT_TRUE(WithDialog([&] { form->Action("AcPrint")->trigger(); }, [](QWidget* dialog) { TypeRange(dialog, 5, 2); }));
    printer.setOutputFileName(QString());
    EXPECT_EQ(PdfPageCount(file), 4);
}

TEST_F(PrintAction, APrintThatCannotBeWrittenSaysSoNamingItsFile)
{
    AddGate(0, 100, 100);
    // The folder does not exist, so the PDF cannot be written.
    const std::string file = (folder.Path() / "no such folder" / "plan.pdf").string();
    QPrinter& printer = ProgramPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file));
    ASSERT_TRUE(WithDialog([&] { form->Action("AcPrint")->trigger(); },
                           [](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); }));
    printer.setOutputFileName(QString());
    ASSERT_TRUE(Shown(PrintFailedMessage));
    // The failure message must contain the full path of the file that could not be written.
    EXPECT_NE(sink->Messages.back().Text.find(file), std::string::npos) << sink->Messages.back().Text;
    EXPECT_FALSE(Printing);
}

} // namespace
