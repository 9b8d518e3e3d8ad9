/*
 * A label whose text is the program's version text, set when it is built.
 */
#include "app/mainwindow/VersionLabel.h"

TVersionLabel::TVersionLabel(QWidget* parent)
    : QLabel(QString::fromStdString(ProgramVersionText()), parent)
{
}
