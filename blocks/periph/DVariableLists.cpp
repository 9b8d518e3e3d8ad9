/*
 * Builds the left list from the names FillVariableList returns, in that order. AppendSelectedItems
 * copies entries by text and never checks for duplicates, so the right list can hold a name twice.
 */
#include "blocks/periph/DVariableLists.h"

#include "model/RamAlloc.h"

#include <QListWidget>

#include <string>
#include <vector>

QListWidget* NewVariableList()
{
    auto* list = new QListWidget;
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    std::vector<std::string> variables;
    FillVariableList(variables);
    for (const std::string& name : variables)
        list->addItem(QString::fromStdString(name));
    return list;
}

void AppendSelectedItems(const QListWidget& from, QListWidget& to)
{
    for (int row = 0; row < from.count(); ++row)
        if (from.item(row)->isSelected())
            to.addItem(from.item(row)->text());
}
