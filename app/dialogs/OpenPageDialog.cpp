/*
 * Asks for a sheet page number as typed text; SheetPageFromNumberText turns that text into a
 * zero-based page index.
 */
#include "app/dialogs/OpenPageDialog.h"

#include "app/DialogSupport.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr TCaption windowCaption{"Öffne Funktions-Plan Seite...", "Open Sheet-page...", "Apri Sheet-page"};
constexpr TCaption labelCaption{"Seite Nr. (1...254)", "Page No. (1...254)", "Pagina No. (1...254)"};
constexpr int lastNumberedPage = 254;

} // namespace

int SheetPageFromNumberText(const QString& text)
{
    bool isNumber = false;
    // The text is trimmed first, so " 5 " gives page 4. "300" or "0" give page 0, and "abc" counts
    // as 1, which also gives page 0.
    int number = text.trimmed().toInt(&isNumber);
    if (!isNumber)
        number = 1;
    return number >= 1 && number <= lastNumberedPage ? number - 1 : 0;
}

TDlgOpenPage::TDlgOpenPage(QWidget* parent)
    : QDialog(parent), number_(new QLineEdit("1", this)), label_(new QLabel(this))
{
    setObjectName("DlgOpenPage");
    number_->setObjectName("PageNumber");
    auto* buttons = ButtonRow(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(number_);
    layout->addWidget(buttons);
    setWindowTitle(Text(windowCaption));
    label_->setText(Text(labelCaption));
}
