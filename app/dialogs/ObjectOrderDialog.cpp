/*
 * Shows the orderable elements in two side-by-side lists, names on the left and internal numbers
 * on the right, kept row for row in step with rows_. Selecting a name moves the number list's
 * current row with it. The top and back buttons reorder rows_ through MoveRowToTop and
 * MoveRowToBack and rewrite both lists from it. Moved reports whether any such move changed a
 * row's place.
 */
#include "app/dialogs/ObjectOrderDialog.h"

#include "app/DialogSupport.h"
#include "blocks/logic/OINC.h"
#include "model/OBauteil.h"
#include "model/ObjectOrder.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

constexpr TCaption windowCaption{"Objektreihenfolge ändern", "Change object order", "Cambia la posizione dei moduli"};
constexpr TCaption nameCaption{"Name", "Name", "Nome"};
constexpr TCaption numberCaption{"interne #", "internal #", "interna #"};
constexpr TCaption toTopCaption{"nach vorne", "to top", "avanti"};
constexpr TCaption toBackCaption{"nach hinten", "to back", "indietro"};

// An include block is known by the file it includes.
QString RowName(const TOBauteil& element)
{
    // Elements that are not include blocks make the cast null, and they show their own name.
    const auto* include = dynamic_cast<const TOINC*>(&element);
    return QString::fromStdString(include ? include->FileName : element.Name);
}

} // namespace

TDlgObRf::TDlgObRf(QWidget* parent)
    : QDialog(parent), names_(new QListWidget(this)), numbers_(new QListWidget(this)),
      toTop_(new QPushButton(Text(toTopCaption), this)), toBack_(new QPushButton(Text(toBackCaption), this))
{
    setObjectName("DlgObRf");
    setWindowTitle(Text(windowCaption));
    // The numbers list cannot be selected by itself; it only follows the names list's current row.
    numbers_->setSelectionMode(QAbstractItemView::NoSelection);
    auto* buttons = ButtonRow(QDialogButtonBox::Ok, this);
    AddHelpButton(*buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(names_, &QListWidget::currentRowChanged, this, [this](int row) { numbers_->setCurrentRow(row); });
    connect(toTop_, &QPushButton::clicked, this, [this] { Move(true); });
    connect(toBack_, &QPushButton::clicked, this, [this] { Move(false); });
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(Text(nameCaption), this), 0, 0);
    layout->addWidget(new QLabel(Text(numberCaption), this), 0, 1);
    layout->addWidget(names_, 1, 0, 3, 1);
    layout->addWidget(numbers_, 1, 1, 3, 1);
    layout->addWidget(toTop_, 1, 2);
    layout->addWidget(toBack_, 2, 2);
    layout->addWidget(buttons, 4, 0, 1, 3);
    Fill();
}

void TDlgObRf::Fill()
{
    rows_ = OrderableElements();
    names_->clear();
    numbers_->clear();
    for (const TOBauteil* element : rows_) {
        names_->addItem(RowName(*element));
        numbers_->addItem(QString::number(element->Number));
    }
}

void TDlgObRf::Move(bool toTop)
{
    const int row = names_->currentRow();
    // A current row of -1 means nothing is selected, so there is nothing to move.
    if (row < 0)
        return;
    // Both move functions return the selected element's new row. A returned row equal to the old
    // one means nothing moved and leaves moved_ as it was.
    const size_t selected = toTop ? MoveRowToTop(rows_, static_cast<size_t>(row))
                                  : MoveRowToBack(rows_, static_cast<size_t>(row));
    moved_ = moved_ || selected != static_cast<size_t>(row);
    // Every row is rewritten, because a move can shift all rows between the old and the new place.
    // The row count stays the same, so each item exists.
    for (size_t i = 0; i < rows_.size(); ++i) {
        names_->item(static_cast<int>(i))->setText(RowName(*rows_[i]));
        numbers_->item(static_cast<int>(i))->setText(QString::number(rows_[i]->Number));
    }
    names_->setCurrentRow(static_cast<int>(selected));
}
