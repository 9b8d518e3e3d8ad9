#pragma once
// The printer the program prints on, chosen and set up by the user.

class QPrinter;
struct TPrintJob;
class QWidget;

// One printer for the life of the program.
QPrinter& ProgramPrinter();
// The page set-up dialog for that printer; false when cancelled.
bool ShowPrinterSetup(QWidget* parent);
// The print dialog for that printer, pages 1..256; false when cancelled,
// else job holds the chosen range and copies.
bool ShowPrintDialog(QWidget* parent, TPrintJob& job);
