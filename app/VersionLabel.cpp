/*
 * Shows the program's version text as a plain label in the given parent.
 */
#include "app/VersionLabel.h"

TVersionLabel::TVersionLabel(QWidget* parent)
    : QLabel(QString::fromStdString(ProgramVersionText()), parent)
{
}
