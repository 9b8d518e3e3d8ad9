/*
 * Keeps one QPrinter for the program, shared by the page setup dialog and the print dialog, so
 * paper and orientation chosen in setup also apply to printing. ShowPrintDialog turns the user's
 * choice into a TPrintJob for PrintPlan.
 */
#include "app/printing/PrinterSetup.h"

#include "app/printing/PlanPrinter.h"

#include <QAbstractButton>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpinBox>

QPrinter& ProgramPrinter()
{
    // This printer is made on first use and keeps its settings for the rest of the program's life.
    static QPrinter printer;
    return printer;
}

bool ShowPrinterSetup(QWidget* parent)
{
    QPageSetupDialog dialog(&ProgramPrinter(), parent);
    dialog.setObjectName("PrinterSetupDialog");
    return dialog.exec() == QDialog::Accepted;
}

namespace {

// The range as the user typed it: the dialog hands the printer from <= to,
// but 5..2 means pages 5, 4, 3, 2.
void TakeTypedRange(const QPrintDialog& dialog, const QPrinter& printer, TPrintJob& job)
{
    job.From = printer.fromPage();
    job.To = printer.toPage();
    // The dialog's inner widgets are looked up by object name; if any is missing, the printer's
    // ordered from and to stay in the job.
    const auto* byNumbers = dialog.findChild<QAbstractButton*>("printRange");
    const auto* from = dialog.findChild<QSpinBox*>("from");
    const auto* to = dialog.findChild<QSpinBox*>("to");
    if (byNumbers && byNumbers->isChecked() && from && to) {
        job.From = from->value();
        job.To = to->value();
    }
}

} // namespace

bool ShowPrintDialog(QWidget* parent, TPrintJob& job)
{
    QPrinter& printer = ProgramPrinter();
    // Each print dialog opens with the full range 1..256, not the previous job's range.
    printer.setFromTo(FirstPrintPage, LastPrintPage);
    // Printing to a file stays offered: it is how a PDF is made where no printer is installed.
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName("PrintDialog");
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintSelection
                      | QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    // The dialog's page fields are held to the pages PrintOrder accepts.
    dialog.setMinMax(FirstPrintPage, LastPrintPage);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    switch (printer.printRange()) {
    case QPrinter::Selection:
        job.Range = TPrintJob::Selection;
        break;
    case QPrinter::PageRange:
        job.Range = TPrintJob::PageRange;
        TakeTypedRange(dialog, printer, job);
        break;
    // Any other printer range falls back to printing all pages.
    default:
        job.Range = TPrintJob::AllPages;
        break;
    }
    // The job keeps the copy count; PrintPlan repeats the set itself and sets the printer back to
    // one copy.
    job.Copies = printer.copyCount();
    return true;
}
