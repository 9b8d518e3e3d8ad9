#pragma once
// Parts that several block dialogs build alike: a titled group of radio
// buttons and the OK/Cancel row.

#include "model/Captions.h"

#include <initializer_list>

class QBoxLayout;
class QButtonGroup;
class QDialog;
class QDialogButtonBox;

// A group box with one radio button per item (ids 0, 1, ...), added to
// layout; the button of checked is checked.
QButtonGroup* AddChoiceGroup(QDialog& dialog, QBoxLayout& layout, const TCaption& title,
                             std::initializer_list<TCaption> items, int checked);

// OK and Cancel, wired to the dialog's accept and reject; the row they sit in.
QDialogButtonBox& AddOkCancel(QDialog& dialog, QBoxLayout& layout);
