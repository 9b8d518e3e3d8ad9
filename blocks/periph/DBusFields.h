#pragma once
// Input rows the I2C and SPI dialogs share: a caption above an edit whose
// text is kept upper case, and the names of the plan's bus base blocks.

#include "model/Captions.h"

#include <QStringList>

#include <string>

class QBoxLayout;
class QLineEdit;

// A label and an edit of at most maxLength characters, added to layout.
QLineEdit* AddUpperEdit(QBoxLayout& layout, const TCaption& caption, const std::string& text, int maxLength);
// The names of all blocks of the type in the plan, sorted.
QStringList BaseBlockNames(int type);
