/*
 * Copies the text of each selected row of one list onto the end of another; an entry already there
 * is added again.
 */
#include "blocks/periph/DListTransfer.h"

#include <QListWidget>

void AppendSelectedItems(const QListWidget& from, QListWidget& to)
{
    for (int row = 0; row < from.count(); ++row)
        if (from.item(row)->isSelected())
            to.addItem(from.item(row)->text());
}
