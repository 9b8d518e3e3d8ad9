// The program: the main window runs the start-up, then the event loop runs
// until the main window has closed.

#include "app/Main.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    std::vector<std::string> args;
    for (const QString& arg : application.arguments().mid(1))
        args.push_back(arg.toStdString());
    TMainForm mainForm;
    mainForm.Start(QCoreApplication::applicationDirPath().toStdString(), args);
    return application.exec();
}
