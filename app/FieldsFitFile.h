#pragma once
// Project, macro and clipboard files hold Windows-1252 text. A dialog whose
// texts go into them refuses, at OK, a character Windows-1252 cannot hold,
// rather than have it saved as something else.

#include <QString>

class QWidget;

// Message 540 names the field and the character.
constexpr int UnstorableFieldMessage = 540;

// Whether the text fits; otherwise message 540 with the field's caption.
bool FieldFitsFile(const QString& caption, const QString& text);

// The same for every text the user can type into the dialog: line edits,
// editable lists, text boxes, list entries and table cells (read-only fields
// are left out). A field's caption is its accessible name, else its label
// (the label naming it as buddy, its form row's label, or the label just
// before it), else its group's title, else the dialog's title.
bool FieldsFitFile(const QWidget& dialog);
