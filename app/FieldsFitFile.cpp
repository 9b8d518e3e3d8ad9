/*
 * Finds every text the user can edit in a dialog and checks each against Windows-1252 through
 * FirstCharOutsideCp1252. TextsOf collects the texts together with the widget each came from. For
 * the first text that does not fit, Caption looks for a readable name in this order: the
 * accessible name, buddy labels, the layouts around the field, enclosing group boxes, and finally
 * the dialog title. FieldFitsFile then reports it, so only the first offending field is reported.
 */
#include "app/FieldsFitFile.h"

#include "model/Cp1252.h"
#include "model/DFehler.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextEdit>

#include <vector>

namespace {

// A caption as it reads on screen: no accelerator marks, no closing colon.
QString Cleaned(QString caption)
{
    // A doubled ampersand is parked as a control character so it survives as one literal
    // ampersand: "A&&B:" becomes "A&B", and "&Name:" becomes "Name".
    caption.replace("&&", QChar(1));
    caption.remove('&');
    caption.replace(QChar(1), '&');
    caption = caption.trimmed();
    while (caption.endsWith(':'))
        caption.chop(1);
    return caption.trimmed();
}

// The layout among whose own items the widget stands.
QLayout* LayoutHolding(QLayout* layout, const QWidget& widget)
{
    if (!layout)
        return nullptr;
    // Searches depth first through nested layouts; items that are widgets give nil from layout()
    // and end that branch.
    if (layout->indexOf(&widget) >= 0)
        return layout;
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout* found = LayoutHolding(layout->itemAt(i)->layout(), widget))
            return found;
    return nullptr;
}

int IndexOf(const QLayout& layout, const QObject* held)
{
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem* item = layout.itemAt(i);
        // The held object may be a widget or a nested layout, so both sides of the item are
        // compared.
        if (item->widget() == held || item->layout() == held)
            return i;
    }
    return -1;
}

const QLabel* LabelAt(QLayoutItem* item) { return item ? qobject_cast<const QLabel*>(item->widget()) : nullptr; }

// The label standing before the held widget or layout: left of it in a grid
// (else above it), the form row's label, or the item before it in a row or
// column.
const QLabel* LabelBefore(QLayout& layout, const QObject* held)
{
    // A form layout knows its row labels directly, for fields and nested layouts alike.
    if (auto* form = qobject_cast<QFormLayout*>(&layout)) {
        QWidget* label = held->isWidgetType() ? form->labelForField(static_cast<QWidget*>(const_cast<QObject*>(held)))
                                               : form->labelForField(static_cast<QLayout*>(const_cast<QObject*>(held)));
        return qobject_cast<const QLabel*>(label);
    }
    const int index = IndexOf(layout, held);
    if (index < 0)
        return nullptr;
    if (auto* grid = qobject_cast<QGridLayout*>(&layout)) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        // Example: a field in row 2, column 1 takes a label in row 2, column 0; failing that, the
        // one in row 1, column 1.
        if (const QLabel* left = column > 0 ? LabelAt(grid->itemAtPosition(row, column - 1)) : nullptr)
            return left;
        return row > 0 ? LabelAt(grid->itemAtPosition(row - 1, column)) : nullptr;
    }
    return index > 0 ? LabelAt(layout.itemAt(index - 1)) : nullptr;
}

// The first caption that says something, in the order of FieldsFitFile.
QString Caption(const QWidget& field, const QWidget& dialog)
{
    std::vector<QString> candidates{field.accessibleName()};
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        if (label->buddy() == &field)
            candidates.push_back(label->text());
    const QObject* held = &field;
    // Climbs from the innermost layout outwards while the parent is still a layout. held becomes
    // the layout just left, so each outer layout is asked for the label of the nested layout that
    // contains the field.
    for (QLayout* layout = field.parentWidget() ? LayoutHolding(field.parentWidget()->layout(), field) : nullptr;
         layout; held = layout, layout = qobject_cast<QLayout*>(layout->parent()))
        if (const QLabel* label = LabelBefore(*layout, held))
            candidates.push_back(label->text());
    for (const QWidget* outer = field.parentWidget(); outer && outer != &dialog; outer = outer->parentWidget())
        if (const auto* group = qobject_cast<const QGroupBox*>(outer))
            candidates.push_back(group->title());
    candidates.push_back(dialog.windowTitle());
    // Candidates that clean to nothing, such as an empty accessible name, are skipped.
    for (const QString& candidate : candidates)
        if (!Cleaned(candidate).isEmpty())
            return Cleaned(candidate);
    return {};
}

// A text the user can type, with what names it: a table column's header, or
// else the field's caption.
struct TFieldText {
    const QWidget* Field;
    QString Header;
    QString Text;
};

void TextsOf(const QWidget& widget, std::vector<TFieldText>& texts)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(&widget)) {
        // A combo box's or spin box's own edit is checked through its owner.
        const QWidget* owner = edit->parentWidget();
        if (!edit->isReadOnly() && !qobject_cast<const QComboBox*>(owner) && !qobject_cast<const QAbstractSpinBox*>(owner))
            texts.push_back({&widget, {}, edit->text()});
    } else if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) {
        if (combo->isEditable())
            texts.push_back({&widget, {}, combo->currentText()});
    } else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(&widget)) {
        if (!plain->isReadOnly())
            texts.push_back({&widget, {}, plain->toPlainText()});
    } else if (const auto* rich = qobject_cast<const QTextEdit*>(&widget)) {
        if (!rich->isReadOnly())
            texts.push_back({&widget, {}, rich->toPlainText()});
    } else if (const auto* table = qobject_cast<const QTableWidget*>(&widget)) {
        for (int row = 0; row < table->rowCount(); ++row)
            for (int column = 0; column < table->columnCount(); ++column)
                if (const QTableWidgetItem* cell = table->item(row, column)) {
                    const QTableWidgetItem* header = table->horizontalHeaderItem(column);
                    texts.push_back({&widget, header ? Cleaned(header->text()) : QString(), cell->text()});
                }
    } else if (const auto* list = qobject_cast<const QListWidget*>(&widget)) {
        for (int row = 0; row < list->count(); ++row)
            texts.push_back({&widget, {}, list->item(row)->text()});
    }
}

} // namespace

bool FieldFitsFile(const QString& caption, const QString& text)
{
    const std::string outside = FirstCharOutsideCp1252(text.toStdString());
    if (outside.empty())
        return true;
    // The dialog stays open: the message must be seen even after an aborted build.
    BuildAborted = 0;
    // outside is the first character found that the character set lacks, and it is shown in the
    // message beside the caption.
    ShowError(UnstorableFieldMessage, mkError, caption.toStdString(), outside);
    return false;
}

bool FieldsFitFile(const QWidget& dialog)
{
    std::vector<TFieldText> texts;
    for (const QWidget* widget : dialog.findChildren<QWidget*>())
        TextsOf(*widget, texts);
    for (const TFieldText& field : texts)
        if (!FirstCharOutsideCp1252(field.Text.toStdString()).empty())
            return FieldFitsFile(field.Header.isEmpty() ? Caption(*field.Field, dialog) : field.Header, field.Text);
    return true;
}
