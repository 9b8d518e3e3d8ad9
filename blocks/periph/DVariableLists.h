#pragma once
// The two lists of dialogs that pick variables into an ordered list: all
// variables of the plan on the left, the chosen ones on the right.

class QListWidget;

// A list of every variable of the plan, several selectable at once.
QListWidget* NewVariableList();

// Appends the selected entries of from to the end of to, in from's order.
void AppendSelectedItems(const QListWidget& from, QListWidget& to);
