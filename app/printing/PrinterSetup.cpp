#include "app/printing/PrinterSetup.h"

#include "app/printing/PlanPrinter.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

QPrinter& ProgramPrinter()
{
    static QPrinter printer;
    return printer;
}

bool ShowPrinterSetup(QWidget* parent)
{
    QPageSetupDialog dialog(&ProgramPrinter(), parent);
    dialog.setObjectName("PrinterSetupDialog");
    return dialog.exec() == QDialog::Accepted;
}

bool ShowPrintDialog(QWidget* parent, TPrintJob& job)
{
    QPrinter& printer = ProgramPrinter();
    printer.setFromTo(FirstPrintPage, LastPrintPage);
    // Printing to a file stays offered: it is how a PDF is made where no printer is installed.
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName("PrintDialog");
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintSelection
                      | QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    dialog.setMinMax(FirstPrintPage, LastPrintPage);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    switch (printer.printRange()) {
    case QPrinter::Selection:
        job.Range = TPrintJob::Selection;
        break;
    case QPrinter::PageRange:
        job.Range = TPrintJob::PageRange;
        job.From = printer.fromPage();
        job.To = printer.toPage();
        break;
    default:
        job.Range = TPrintJob::AllPages;
        break;
    }
    job.Copies = printer.copyCount();
    return true;
}
