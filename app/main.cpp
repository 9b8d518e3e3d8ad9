// The program: the main window runs the start-up, then the event loop runs
// until the main window has closed.

#include "app/mainwindow/Main.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // The arguments Qt left, as the bytes they are: a file name need not be
    // valid text in any encoding to be opened.
    std::vector<std::string> args(argv + 1, argv + argc);
    TMainForm mainForm;
    mainForm.Start(QCoreApplication::applicationDirPath().toStdString(), args);
    return application.exec();
}
