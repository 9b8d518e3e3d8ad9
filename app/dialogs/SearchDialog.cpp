/*
 * Searches ObjList for elements whose names match a typed pattern, showing one match per click.
 * SearchNext clears all selections, stores the field text in SearchText and walks ObjList from
 * position_. It shows the first match and leaves position_ just past it. position_ is only ever
 * increased, so once the end of the list is reached, each later call in the same dialog returns
 * false.
 */
#include "app/dialogs/SearchDialog.h"

#include "app/DialogSupport.h"
#include "model/ObjList.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The pattern lives outside the dialog, and each new dialog's constructor puts it back into the
// field.
std::string SearchText;

namespace {

constexpr TCaption windowCaption{"Suchen...", "Search...", "Cerca...."};
constexpr TCaption labelCaption{"Name eingeben", "Enter name", "Specifica un nome"};
constexpr TCaption hintCaption{"(z.B. TR*,  für alle Timer finden)", "(E.g. TR*,  for finding all timers)",
                               "(E.g. TR*,  for finding all timers)"};
constexpr TCaption searchCaption{"&Suchen/Weiter...", "&Search/Continue...", "&Cerca/Continua..."};
constexpr int maxSearchLength = 40;

} // namespace

bool SearchNameMatches(const std::string& name, const std::string& pattern)
{
    const size_t star = pattern.find('*');
    if (star == std::string::npos)
        return name == pattern;
    // Only the first "*" is removed and the two sides are joined. "TR*" gives "TR". "T*R" also
    // gives "TR", so it matches "TR1" but not "TxR".
    const std::string prefix = pattern.substr(0, star) + pattern.substr(star + 1);
    // rfind starting at 0 is a starts-with test. A pattern of just "*" leaves an empty prefix,
    // which matches every name.
    return name.rfind(prefix, 0) == 0;
}

TDlgSuchen::TDlgSuchen(QWidget* parent)
    : QDialog(parent), field_(new QLineEdit(this)), search_(new QPushButton(this)), label_(new QLabel(this)),
      hint_(new QLabel(this))
{
    setObjectName("DlgSuchen");
    field_->setMaxLength(maxSearchLength);
    field_->setText(QString::fromStdString(SearchText));
    auto* buttons = ButtonRow(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(search_, &QPushButton::clicked, this, [this] { SearchNext(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(field_);
    layout->addWidget(hint_);
    layout->addWidget(search_);
    layout->addWidget(buttons);
    setWindowTitle(Text(windowCaption));
    label_->setText(Text(labelCaption));
    hint_->setText(Text(hintCaption));
    search_->setText(Text(searchCaption));
}

bool TDlgSuchen::SearchNext()
{
    ClearAllSelected();
    SearchText = field_->text().toStdString();
    while (position_ < ObjList.size()) {
        // position_ moves on before the test, so the next call starts after this match.
        TOBauteil* element = ObjList.at(position_++);
        if (SearchNameMatches(element->Name, SearchText)) {
            ShowObjectByName(element->Name);
            return true;
        }
    }
    return false;
}
