/*
 * Edits a copy block: when the copies run, a grid of target and source pairs, and an optional text
 * whose byte codes fill the source column. Names are picked from ListBox1, which FillList fills
 * with registers or variables. AddTargets puts the picked names in new target rows, and AddValues
 * writes them into the source column. CheckText recomputes the codes and the count label whenever
 * the text, its options or the target rows change. accept() checks the sources, rebuilds the
 * block's entries from the rows that have a target, and stores the text settings.
 */
#include "blocks/periph/DUniCopy.h"

#include "app/DialogSupport.h"
#include "app/FieldsFitFile.h"
#include "blocks/logic/DChoice.h"
#include "blocks/periph/OUniCopy.h"
#include "model/PicDevice.h"
#include "model/RamAlloc.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

TDlgUniCopy::TDlgUniCopy(TOUniCopy& block, QWidget* parent) : QDialog(parent), block_(block)
{
    setWindowTitle(Text({"Kopieren", "Copy", "Copia"}));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    RadioGroup1 = AddChoiceGroup(*this, *layout, {"Wann kopieren ?", "When copying ?", "Quando si copia ?"},
                                 {{"Ende Initialisierung", "End of initilization", "Fine inizializzazione"},
                                  {"Hauptprogramm", "Main program (always)", "Programma principale (sempre)"},
                                  {"Hauptprogramm (getriggert)", "Main program (triggered)",
                                   "Programma principale ( triggerato)"}},
                                 block.Mode);

    auto* lists = new QHBoxLayout;
    // The grid always has at least one row, even for a block without entries, so row 0 can take
    // the first target.
    StringGrid1 = new QTableWidget(std::max<int>(1, static_cast<int>(block.Entries.size())), 2);
    StringGrid1->setHorizontalHeaderLabels({Text({"Ziel-Variable", "Target variable", "Variabile target"}),
                                            Text({"Quell-Variable oder Wert", "Source variable or value",
                                                  "Variabile o valore della fonte"})});
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int row = 0; row < static_cast<int>(block.Entries.size()); ++row) {
        SetCell(row, 0, QString::fromStdString(block.Entries[row].Target));
        SetCell(row, 1, QString::fromStdString(block.Entries[row].Source));
    }
    // Both columns fully visible: the grid is at least as wide as its headers need.
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    StringGrid1->resizeColumnsToContents();
    const int rowHeaders = StringGrid1->verticalHeader()->sizeHint().width();
    StringGrid1->setMinimumWidth(StringGrid1->horizontalHeader()->length() + rowHeaders
                                 + 2 * StringGrid1->frameWidth() + 20);
    lists->addWidget(StringGrid1, 2);
    auto* buttons = new QVBoxLayout;
    Button3 = new QPushButton(Text({"Hinzufügen (Ziel)  >>", "Add (target) >>", "Aggiungi (target) >>"}));
    Button5 = new QPushButton(Text({"Als Wert eintragen >>", "Add as value >>", "Aggiungere come valore >>"}));
    Button4 = new QPushButton(Text({"<< &Entfernen", "<< &Remove", "<< &Rimuovi"}));
    for (QPushButton* button : {Button3, Button5, Button4})
        buttons->addWidget(button);
    buttons->addStretch();
    lists->addLayout(buttons);
    auto* listColumn = new QVBoxLayout;
    ListBox1 = new QListWidget;
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listColumn->addWidget(ListBox1);
    CheckBox5 = new QCheckBox(Text({"Alles anzeigen", "Show all", "Mostra tutti"}));
    CheckBox6 = new QCheckBox(Text({"Nach Namen sortieren", "Sort by name", "Sort by name"}));
    listColumn->addWidget(CheckBox5);
    listColumn->addWidget(CheckBox6);
    lists->addLayout(listColumn, 1);
    layout->addLayout(lists);

    CheckBox1 = new QCheckBox(Text({"Kopiere Text", "Copy text", "Copia testo"}));
    CheckBox1->setChecked(block.CopyText);
    layout->addWidget(CheckBox1);
    GroupBox1 = new QGroupBox;
    auto* textLayout = new QHBoxLayout(GroupBox1);
    Edit1 = new QLineEdit(QString::fromStdString(block.Text));
    Edit1->setMaxLength(255);
    Edit1->setAccessibleName(CheckBox1->text());
    CheckBox2 = new QCheckBox(Text({"mit <CR>", "with <CR>", "con <CR>"}));
    CheckBox3 = new QCheckBox(Text({"mit <LF>", "with <LF>", "con <LF>"}));
    CheckBox4 = new QCheckBox(Text({"Ende-Kennung #0", "End marker #0", "Marcatore di fine #0"}));
    CheckBox2->setChecked(block.WithCR);
    CheckBox3->setChecked(block.WithLF);
    // The end marker is always on and cannot be changed, so CopyTextBytes always gets true and
    // accept() always stores EndMark as true.
    CheckBox4->setChecked(true);
    CheckBox4->setEnabled(false);
    Label3 = new QLabel;
    textLayout->addWidget(Edit1, 1);
    for (QWidget* widget : std::initializer_list<QWidget*>{CheckBox2, CheckBox3, CheckBox4, Label3})
        textLayout->addWidget(widget);
    // The text controls are shown only while Copy text is checked.
    GroupBox1->setVisible(block.CopyText);
    layout->addWidget(GroupBox1);

    connect(Button3, &QPushButton::clicked, this, &TDlgUniCopy::AddTargets);
    connect(Button5, &QPushButton::clicked, this, &TDlgUniCopy::AddValues);
    connect(Button4, &QPushButton::clicked, this, &TDlgUniCopy::RemoveRow);
    // Either option rebuilds the list from scratch; FillList takes no argument, so the bool from
    // toggled is dropped.
    connect(CheckBox5, &QCheckBox::toggled, this, &TDlgUniCopy::FillList);
    connect(CheckBox6, &QCheckBox::toggled, this, &TDlgUniCopy::FillList);
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        GroupBox1->setVisible(on);
        CheckText();
    });
    connect(Edit1, &QLineEdit::textChanged, this, &TDlgUniCopy::CheckText);
    for (QCheckBox* box : {CheckBox2, CheckBox3})
        connect(box, &QCheckBox::toggled, this, &TDlgUniCopy::CheckText);
    // Called once directly to fill the list and, in text mode, the codes and the count.
    FillList();
    CheckText();
    AddOkCancel(*this, *layout);
}

QString TDlgUniCopy::Cell(int row, int column) const
{
    // A cell never filled has no item and reads as empty. The text is trimmed, so a cell holding
    // only spaces also reads as empty.
    const QTableWidgetItem* item = StringGrid1->item(row, column);
    return item ? item->text().trimmed() : QString();
}

void TDlgUniCopy::SetCell(int row, int column, const QString& text)
{
    StringGrid1->setItem(row, column, new QTableWidgetItem(text));
}

void TDlgUniCopy::FillList()
{
    std::vector<std::string> names;
    // Show all lists the registers through FillRegisterList; otherwise only the variables are
    // listed.
    if (CheckBox5->isChecked())
        FillRegisterList(names);
    else
        FillVariableList(names);
    // Without sorting, the names keep the order the fill function gave them.
    if (CheckBox6->isChecked())
        std::sort(names.begin(), names.end());
    ListBox1->clear();
    for (const std::string& name : names)
        ListBox1->addItem(QString::fromStdString(name));
}

int TDlgUniCopy::TargetRows() const
{
    // Only rows with a target count, wherever they are; CheckText uses this as the number of bytes
    // a text may fill.
    int rows = 0;
    for (int row = 0; row < StringGrid1->rowCount(); ++row)
        if (!Cell(row, 0).isEmpty())
            ++rows;
    return rows;
}

// A new row for each selected name; the first row is reused while it is empty.
void TDlgUniCopy::AddTargets()
{
    for (const QListWidgetItem* item : ListBox1->selectedItems()) {
        int row = StringGrid1->rowCount();
        // Example: on a fresh grid with one empty row, selecting X and Y puts X in row 0 and
        // appends Y as row 1. Once the grid has any content, each name gets a new row at the end.
        if (row == 1 && Cell(0, 0).isEmpty() && Cell(0, 1).isEmpty())
            row = 0;
        else
            StringGrid1->insertRow(row);
        SetCell(row, 0, item->text());
    }
    // The number of target rows changed, so the text limit and codes are recomputed.
    CheckText();
}

void TDlgUniCopy::AddValues()
{
    // Starts at the current row, or row 0 when none is current, and fills the source column
    // downwards without adding rows. Example: with 3 rows, current row 1 and four names selected,
    // rows 1 and 2 get the first two names.
    int row = std::max(0, StringGrid1->currentRow());
    for (const QListWidgetItem* item : ListBox1->selectedItems()) {
        if (row >= StringGrid1->rowCount())
            break;
        SetCell(row++, 1, item->text());
    }
}

void TDlgUniCopy::RemoveRow()
{
    const int row = StringGrid1->currentRow();
    if (row < 0)
        return;
    // The last remaining row is emptied instead of removed, so the grid keeps at least one row.
    if (StringGrid1->rowCount() > 1) {
        StringGrid1->removeRow(row);
    } else {
        SetCell(0, 0, QString());
        SetCell(0, 1, QString());
    }
    CheckText();
}

// The text's codes go into the source column, row by row; the count turns
// red when the text needs more rows than have a target.
void TDlgUniCopy::CheckText()
{
    // Without text copying, the source column is left as the user set it and the count label is
    // not updated.
    if (!CheckBox1->isChecked())
        return;
    const std::string bytes = CopyTextBytes(Edit1->text().toStdString(), CheckBox2->isChecked(),
                                            CheckBox3->isChecked(), CheckBox4->isChecked());
    const int size = static_cast<int>(bytes.size());
    // Codes are written as unsigned numbers 0..255 and overwrite any sources in those rows; codes
    // beyond the last row are not written. Example: a 5-byte text with 3 target rows shows "5
    // (max. 3) Error" in red.
    for (int i = 0; i < size && i < StringGrid1->rowCount(); ++i)
        SetCell(i, 1, QString::number(static_cast<uint8_t>(bytes[i])));
    const int rows = TargetRows();
    const bool fits = size <= rows;
    Label3->setText(QString("%1 (max. %2)%3").arg(size).arg(rows).arg(fits ? "" : " Error"));
    Label3->setStyleSheet(fits ? "color: black" : "color: red");
}

void TDlgUniCopy::accept()
{
    if (!FieldsFitFile(*this))
        return;
    // Each row copies one byte: a value it cannot hold is refused, not cut.
    if (!CheckBox1->isChecked())
        for (int row = 0; row < StringGrid1->rowCount(); ++row)
            if (!Cell(row, 0).isEmpty())
                if (const int fault = TOUniCopy::SourceFault(Cell(row, 1).isEmpty() ? "0" : Cell(row, 1).toStdString())) {
                    RefuseInput(fault, block_.Name);
                    StringGrid1->setCurrentCell(row, 1);
                    return;
                }
    // With no button checked, the old mode is kept.
    if (RadioGroup1->checkedId() >= 0)
        block_.Mode = static_cast<uint8_t>(RadioGroup1->checkedId());
    // Entries are rebuilt from scratch in grid order. AddEntry takes the source first, then the
    // target, and an empty source becomes 0.
    block_.Entries.clear();
    for (int row = 0; row < StringGrid1->rowCount(); ++row) {
        const QString target = Cell(row, 0);
        if (target.isEmpty())
            continue;
        const QString source = Cell(row, 1);
        block_.AddEntry(source.isEmpty() ? "0" : source.toStdString(), target.toStdString());
    }
    // The text and its options are stored even when Copy text is off, so the constructor shows
    // them again next time.
    block_.CopyText = CheckBox1->isChecked();
    block_.Text = Edit1->text().toStdString();
    block_.WithCR = CheckBox2->isChecked();
    block_.WithLF = CheckBox3->isChecked();
    block_.EndMark = CheckBox4->isChecked();
    QDialog::accept();
}

bool EditUniCopy(TOBauteil& element, QWidget* owner)
{
    // element must really be a TOUniCopy, since static_cast does not check the type.
    TDlgUniCopy dialog(static_cast<TOUniCopy&>(element), owner);
    return dialog.exec() == QDialog::Accepted;
}
