#pragma once
// Printing the plan: one printed page per sheet page, black on white, each
// scaled to the area its elements occupy, with a header box that names the
// project, its version, the device, the dates and the page number. Elements
// draw themselves through the same canvas as on the screen.

#include <QRect>
#include <QStringList>
#include <QTransform>

#include "model/Settings.h"

#include <vector>

class QPainter;
class QPrinter;

// The pages a job prints, addressed 1..256 (sheet page n - 1).
struct TPrintJob {
    enum TRange { AllPages, Selection, PageRange };
    TRange Range = AllPages;
    int From = 1;
    int To = 256;
    int Copies = 1;
};

// For its life: the printing flag set and the eleven sheet colours black on
// white; the 3D background and the info colour stay. All come back after.
class TPrintColours {
public:
    TPrintColours();
    ~TPrintColours();
    TPrintColours(const TPrintColours&) = delete;
    TPrintColours& operator=(const TPrintColours&) = delete;

private:
    TColorSettings saved_;
};

constexpr int FirstPrintPage = 1;
constexpr int LastPrintPage = 256;

// No element lies on sheet page n - 1.
bool PageIsEmpty(int n);
// The non-empty pages in print order, the whole set once per copy.
std::vector<int> PrintOrder(const TPrintJob& job);
// The five header lines of page n in the current language.
QStringList HeaderLines(int n);

// Where one printed page puts its parts, in device pixels.
struct TPageLayout {
    QRect Frame;      // along the four margins
    QRect HeaderBox;  // bottom-right corner inside the margins
    QTransform Sheet; // sheet units to device pixels
};

// Lays out and prints sheet page n - 1 on a device of that size and
// resolution; nothing when the page is empty.
TPageLayout PrintSheets(QPainter& painter, QSize page, int dpiX, int dpiY, bool landscape, int n);

// "Printing failed!", named with the printer or the file printed to.
constexpr int PrintFailedMessage = 500;

enum class TPrintOutcome { Printed, NothingToPrint, Failed };

// Runs a whole job on printer: printing colours and flag for its length,
// the job title the project file. Failed when the printer or file could
// not take the pages.
TPrintOutcome PrintPlan(QPrinter& printer, const TPrintJob& job);
// What printer prints to, for a message: its output file, else its name.
QString PrintTarget(const QPrinter& printer);
