/*
 * Keeps one printer, built on first use, for the program, and lets the page set-up dialog edit it
 * in place.
 */
#include "app/PrinterSetup.h"

#include <QPageSetupDialog>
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
