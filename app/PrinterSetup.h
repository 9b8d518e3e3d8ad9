#pragma once
// The printer the program prints on, chosen and set up by the user.

class QPrinter;
class QWidget;

// One printer for the life of the program.
QPrinter& ProgramPrinter();
// The page set-up dialog for that printer; false when cancelled.
bool ShowPrinterSetup(QWidget* parent);
