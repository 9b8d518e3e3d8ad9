/*
 * Builds input rows for the bus dialogs: a label and an upper-casing line edit appended to a given
 * layout, and a sorted list of the names of the plan's elements of one type, taken from ObjList.
 */
#include "blocks/periph/DBusFields.h"

#include "app/DialogSupport.h"
#include "model/ObjList.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>

QLineEdit* AddUpperEdit(QBoxLayout& layout, const TCaption& caption, const std::string& text, int maxLength)
{
    layout.addWidget(new QLabel(Text(caption)));
    auto* edit = new QLineEdit(QString::fromStdString(text));
    edit->setMaxLength(maxLength);
    // Raises typed text to upper case and restores the cursor. setText does not emit textEdited,
    // so the handler does not run again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& typed) {
        const int cursor = edit->cursorPosition();
        edit->setText(typed.toUpper());
        edit->setCursorPosition(cursor);
    });
    layout.addWidget(edit);
    return edit;
}

QStringList BaseBlockNames(int type)
{
    QStringList names;
    // Duplicates are kept, so two blocks with one name give two entries.
    for (const auto& element : ObjList)
        if (element->Typ == type)
            names << QString::fromStdString(element->Name);
    names.sort();
    return names;
}
