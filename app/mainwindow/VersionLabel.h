#pragma once
// The program's version: one text for the window title, the about box and the
// status bar, and a label that shows it.

#include "model/Version.h"

#include <QLabel>

class TVersionLabel : public QLabel {
    Q_OBJECT
public:
    explicit TVersionLabel(QWidget* parent = nullptr);
};
