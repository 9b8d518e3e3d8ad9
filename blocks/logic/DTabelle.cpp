/*
 * Editor for a lookup table element. It covers the name, the length, the 8- or 16-bit type and the
 * entries, which appear in a grid in decimal, hex, binary or ASCII, or as one line of text. Edits
 * go to the working copies entries_ and length_, and Refresh parses the grid back into entries_
 * and reformats it. Only accept() copies the working values into the table, once every row parses
 * and the name is unique among tables. Load and save use text files, and in the text display the
 * grid is rebuilt from the typed line.
 */
#include "blocks/logic/DTabelle.h"

#include "app/DialogSupport.h"
#include "app/FieldsFitFile.h"
#include "app/platform/FileDialogs.h"
#include "app/platform/LanguageFileModel.h"
#include "blocks/logic/DChoice.h"
#include "model/DFehler.h"
#include "model/ElementNames.h"
#include "model/ObjList.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int MsgNoNumber = 43;
constexpr int MsgTableLength = 44;
constexpr int NameLimit = 40;
const QString fileFilter = "text-files (*.txt);;all files (*.*)";

QString CellText(const QTableWidget& grid, int row)
{
    // Only column 1 holds a value; column 0 is the row index. A row with no item reads as an empty
    // string.
    const QTableWidgetItem* item = grid.item(row, 1);
    return item ? item->text() : QString();
}

void SetCell(QTableWidget& grid, int row, int column, const QString& text)
{
    // Reuses an existing item, or creates one when the cell has none, as in newly added rows.
    if (QTableWidgetItem* item = grid.item(row, column))
        item->setText(text);
    else
        grid.setItem(row, column, new QTableWidgetItem(text));
}

} // namespace

TDlgTabelle::TDlgTabelle(TOTabelle& table, QWidget* parent)
    : QDialog(parent), table_(table), entries_(table.Entries), length_(table.Length)
{
    setWindowTitle(Text({"Tabellen Info", "Table info", "Gestione della tavola di conversione"}));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    layout->addLayout(left);

    left->addWidget(new QLabel(Text({"Name", "Name", "Nome"})));
    Edit1 = new QLineEdit(QString::fromStdString(table.Name));
    Edit1->setMaxLength(NameLimit);
    // Typed names are turned to upper case. The cursor position is saved first because setText
    // moves the cursor to the end.
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int cursor = Edit1->cursorPosition();
        Edit1->setText(text.toUpper());
        Edit1->setCursorPosition(cursor);
    });
    left->addWidget(Edit1);

    left->addWidget(new QLabel(Text({"Länge", "Length", "Dimensione"})));
    EditLength = new QLineEdit(QString::number(length_));
    EditLength->setMaxLength(4);
    connect(EditLength, &QLineEdit::textEdited, this, &TDlgTabelle::LengthEdited);
    left->addWidget(EditLength);

    DisplayGroup = AddChoiceGroup(*this, *left, {"Anzeige", "Display", "Definizione"},
                                  {{"&Dezimal", "&Decimal", "&Decimale"},
                                   {"He&x", "He&x", "He&x"},
                                   {"&Binär", "&Binary", "&Binario"},
                                   {"ASC&II", "ASC&II", "ASC&II"},
                                   {"&Text", "&Text", "&Testo"}},
                                  tdDecimal);
    // idClicked fires only on user clicks; ShowDisplay swaps between grid and text and then
    // reformats.
    connect(DisplayGroup, &QButtonGroup::idClicked, this, [this] { ShowDisplay(); });
    // Is16Bit is used as the id: 0 is 8-bit and 1 is 16-bit.
    TypeGroup = AddChoiceGroup(*this, *left, {"Typ", "Type", "Scrivi"}, {{"8-Bit", "8-Bit", "8-Bit"}, {"16-Bit", "16-Bit", "16-Bit"}},
                               table.Is16Bit);
    // Changing the type re-parses and reformats every row at the new width.
    connect(TypeGroup, &QButtonGroup::idClicked, this, [this] { Refresh(); });

    auto* load = new QPushButton(Text({"&Laden...", "&Load...", "A&pri..."}));
    connect(load, &QPushButton::clicked, this, [this] {
        const QString path = ChooseExistingFile(this, QString(), fileFilter);
        // A cancelled chooser still runs Refresh, so the grid is parsed and reformatted either
        // way.
        if (path.isEmpty())
            Refresh();
        else
            LoadFile(path);
    });
    left->addWidget(load);
    auto* save = new QPushButton(Text({"&Speichern...", "&Save...", "&Salva..."}));
    connect(save, &QPushButton::clicked, this, [this] {
        QFileDialog dialog(this, QString(), QString(), fileFilter);
        ShowFileDetailsInLanguage(dialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix("txt");
        // The file is saved only when the dialog was accepted with a file chosen.
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            SaveFile(dialog.selectedFiles().front());
    });
    left->addWidget(save);
    AddOkCancel(*this, *left);

    auto* right = new QVBoxLayout;
    layout->addLayout(right);
    Grid = new QTableWidget(0, 2);
    Grid->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->hide();
    right->addWidget(Grid);
    TextEdit = new QLineEdit;
    TextEdit->setMaxLength(TOTabelle::MaxLength - 1);
    connect(TextEdit, &QLineEdit::textEdited, this, &TDlgTabelle::TextEdited);
    right->addWidget(TextEdit);

    // All rows are filled first, then ShowDisplay picks the visible control and runs Refresh.
    FillRowsFromEntries(0);
    ShowDisplay();
}

bool TDlgTabelle::Is16Bit() const { return TypeGroup->checkedId() == 1; }

// Rows get the index and the working entry in the chosen display.
void TDlgTabelle::FillRowsFromEntries(int first)
{
    // In the text display the hidden grid still holds decimal, so the rows are written in decimal.
    const int display = DisplayGroup->checkedId() == tdText ? tdDecimal : DisplayGroup->checkedId();
    Grid->setRowCount(static_cast<int>(length_));
    for (int row = first; row < static_cast<int>(length_); ++row) {
        SetCell(*Grid, row, 0, QString::number(row));
        SetCell(*Grid, row, 1,
                QString::fromStdString(FormatTableValue(entries_[static_cast<size_t>(row)], display, Is16Bit())));
    }
}

// The grid mirrors the working entries in every display (decimal behind
// the text), so it is always the one source that is read back.
bool TDlgTabelle::Refresh()
{
    const int oldRows = Grid->rowCount();
    // Rows added by a longer length are filled from entries_ before parsing; e.g. going from 4 to
    // 6 rows fills rows 4 and 5, then all 6 are parsed. A shorter length just drops rows.
    if (oldRows < static_cast<int>(length_))
        FillRowsFromEntries(oldRows);
    Grid->setRowCount(static_cast<int>(length_));
    const int display = DisplayGroup->checkedId();
    const int cellDisplay = display == tdText ? tdDecimal : display;
    bool allNumbers = true;
    for (int row = 0; row < static_cast<int>(length_); ++row) {
        const auto i = static_cast<size_t>(row);
        const std::optional<uint16_t> value = ParseTableValue(CellText(*Grid, row).toStdString(), Is16Bit());
        // Only the first row that fails to parse raises a message; e.g. "12","x","y" gives one
        // message and entries 12, 0, 0.
        if (!value && allNumbers)
            RefuseInput(MsgNoNumber, table_.Name);
        allNumbers = allNumbers && value.has_value();
        entries_[i] = value.value_or(0);
        SetCell(*Grid, row, 1, QString::fromStdString(FormatTableValue(entries_[i], cellDisplay, Is16Bit())));
    }
    if (display == tdText) {
        // The blocker silences TextEdit's signals while its text is replaced from the entries.
        const QSignalBlocker blocker(TextEdit);
        TextEdit->setText(QString::fromStdString(TableAsText(entries_, length_)));
    }
    // False tells accept() and SaveFile that some row held no number.
    return allNumbers;
}

void TDlgTabelle::ShowDisplay()
{
    const bool text = DisplayGroup->checkedId() == tdText;
    TextEdit->setVisible(text);
    Grid->setVisible(!text);
    Refresh();
}

// An empty field is a length still being typed.
void TDlgTabelle::LengthEdited(const QString& text)
{
    // In the text display the length comes from the text, so edits here are ignored. An empty
    // field also returns, with no message.
    if (DisplayGroup->checkedId() == tdText || text.isEmpty())
        return;
    bool ok = false;
    const int length = text.toInt(&ok);
    if (!ok) {
        RefuseInput(MsgTableLength, table_.Name);
        return;
    }
    // A number outside 1..MaxLength, e.g. 0, is refused, and both the field and length_ are set to
    // MaxLength.
    if (length < 1 || length > static_cast<int>(TOTabelle::MaxLength)) {
        RefuseInput(MsgTableLength, table_.Name);
        EditLength->setText(QString::number(TOTabelle::MaxLength));
        length_ = TOTabelle::MaxLength;
    } else {
        length_ = static_cast<uint32_t>(length);
    }
    Refresh();
}

void TDlgTabelle::TextEdited(const QString& text)
{
    // TableFromText sets entries_ and length_ from the line; the grid is cleared so every row is
    // rewritten, and the length field follows.
    TableFromText(text.toStdString(), entries_, length_);
    Grid->setRowCount(0);
    FillRowsFromEntries(0);
    EditLength->setText(QString::number(length_));
}

void TDlgTabelle::LoadFile(const QString& path)
{
    // Only a successful load rebuilds the grid; Refresh runs either way, so the entries match the
    // grid afterward.
    if (LoadTableFile(path.toStdString(), Is16Bit(), entries_, length_)) {
        EditLength->setText(QString::number(length_));
        Grid->setRowCount(0);
        FillRowsFromEntries(0);
    }
    Refresh();
}

void TDlgTabelle::SaveFile(const QString& path)
{
    // The file is written only when every row parses, and then entries_ matches the grid.
    if (Refresh())
        SaveTableFile(path.toStdString(), entries_, length_);
}

// The name is the table's assembler label, and a call finds its table by it.
bool TDlgTabelle::NameUnique(const std::string& name) const
{
    // Only other tables are compared; elements of other types may share the name.
    for (const auto& element : ObjList)
        if (element.get() != &table_ && element->Typ == otTabelle && element->Name == name)
            return false;
    return true;
}

void TDlgTabelle::accept()
{
    if (!FieldsFitFile(*this))
        return;
    // Upper-casing here gives the checks and the stored name the form the field shows.
    const std::string name = Edit1->text().toUpper().toStdString();
    if (!NameAccepted(table_, name))
        return;
    // An empty name skips the uniqueness check, so several tables can have no name.
    if (!name.empty() && !NameUnique(name)) {
        RefuseInput(InvalidNameMessage, name);
        return;
    }
    // Refresh has already shown its message, so a bad row just keeps the dialog open.
    if (!Refresh())
        return;
    table_.Length = length_;
    table_.Entries = entries_;
    table_.Is16Bit = Is16Bit() ? 1 : 0;
    table_.SetName(name);
    QDialog::accept();
}

bool EditTabelle(TOBauteil& element, QWidget* owner)
{
    // The caller must pass a TOTabelle; the cast is unchecked.
    TDlgTabelle dialog(static_cast<TOTabelle&>(element), owner);
    return dialog.exec() == QDialog::Accepted;
}
