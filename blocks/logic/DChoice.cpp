/*
 * Builders for the radio-button groups and the OK/Cancel row that the block dialogs share. Each
 * adds its widgets to the caller's layout.
 */
#include "blocks/logic/DChoice.h"

#include "app/DialogSupport.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

QButtonGroup* AddChoiceGroup(QDialog& dialog, QBoxLayout& layout, const TCaption& title,
                             std::initializer_list<TCaption> items, int checked)
{
    auto* box = new QGroupBox(Text(title));
    auto* boxLayout = new QVBoxLayout(box);
    // The group is parented to the dialog, not the box, so it lives as long as the dialog and its
    // checked id can be read in accept.
    auto* group = new QButtonGroup(&dialog);
    int id = 0;
    for (const TCaption& item : items) {
        auto* button = new QRadioButton(Text(item));
        group->addButton(button, id++);
        boxLayout->addWidget(button);
    }
    // A checked value with no matching id leaves every button unchecked, and checkedId then gives
    // -1.
    if (QAbstractButton* button = group->button(checked))
        button->setChecked(true);
    layout.addWidget(box);
    return group;
}

QDialogButtonBox& AddOkCancel(QDialog& dialog, QBoxLayout& layout)
{
    auto* buttons = ButtonRow(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout.addWidget(buttons);
    return *buttons;
}
