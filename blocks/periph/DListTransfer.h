#pragma once
// The "Add" button of dialogs that pick variables from one list into another.

class QListWidget;

// Appends the selected entries of from to the end of to, in from's order.
void AppendSelectedItems(const QListWidget& from, QListWidget& to);
