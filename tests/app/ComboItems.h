#pragma once
// The items of a combo box in their order, for comparing with a list.

#include <QComboBox>
#include <QStringList>

inline QStringList ComboItems(const QComboBox& combo)
{
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    return items;
}
