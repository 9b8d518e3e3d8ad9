/*
 * Builds the LCD output block's dialog: a module box listing every LCD module in ObjList, a
 * display mode, X and Y position fields, padding and fixed-length options, and the text lines with
 * live length counts. The position labels show the range of the currently chosen module, taken
 * from ModuleSize. ModuleSize falls back to the block's own copy of the size when the name matches
 * no LCD module. accept reads both positions and stops at the first refused one, focusing its
 * field. Only when both positions pass are the mode, module, texts, options, positions and digits
 * written.
 */
#include "blocks/periph/DLCDText.h"

#include "app/DialogSupport.h"
#include "app/FieldsFitFile.h"
#include "blocks/periph/OLCDBase.h"
#include "blocks/periph/OLCDText.h"
#include "model/ObjList.h"
#include "model/Utils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr int InvalidValueMessage = 21;
constexpr int ColumnOutsideMessage = 484;
constexpr int LineOutsideMessage = 485;

// A position field: a variable name (a letter or "_" first) names the
// variable that holds the position; anything else must be a whole number
// ("05" and "+5" too) within 0..count - 1 of the module. Result: the message
// that refuses the field, or 0 with constant and variable set.
int ReadPosition(const QLineEdit* edit, int count, int outsideMessage, uint8_t& constant, std::string& variable)
{
    const QString text = edit->text().trimmed();
    // For example, "cnt" or "_x" is kept as the variable with the constant set to 0, and no range
    // check applies to it.
    if (!text.isEmpty() && (text.front().isLetter() || text.front() == '_')) {
        constant = 0;
        variable = text.toStdString();
        return 0;
    }
    bool isNumber = false;
    // Base 10 reads "08" as eight; empty text and text such as "5a" fail here with
    // InvalidValueMessage.
    const int number = text.toInt(&isNumber, 10);
    if (!isNumber)
        return InvalidValueMessage;
    // With 16 characters, 0..15 pass, while 16 or -1 return outsideMessage.
    if (number < 0 || number >= count)
        return outsideMessage;
    constant = static_cast<uint8_t>(number);
    // Clearing the variable lets a constant replace a variable stored earlier.
    variable.clear();
    return 0;
}

QString PositionText(uint8_t constant, const std::string& variable)
{
    int64_t number = 0;
    // A variable that IsNumber accepts is shown as the constant instead of as its own text.
    return variable.empty() || IsNumber(variable, number) ? QString::number(constant)
                                                          : QString::fromStdString(variable);
}

} // namespace

TDlgLCDText::TDlgLCDText(TOLCDText& text, QWidget* parent) : QDialog(parent), text_(text)
{
    setObjectName("DlgLCDText");
    setWindowTitle(Text({"LCD-Ausgabe Info", "LCD-Output Info", "Uscita LCD - info"}));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(Text({"Ausgabe auf", "Output to", "Uscita su"})), 0, 0);
    ModuleBox = new QComboBox;
    for (const auto& element : ObjList)
        if (element->Typ == otLCDBase)
            ModuleBox->addItem(QString::fromStdString(element->Name));
    // A DisplayName that matches no entry leaves the first listed module chosen, or none when no
    // LCD module exists.
    ModuleBox->setCurrentText(QString::fromStdString(text.DisplayName));
    connect(ModuleBox, &QComboBox::currentTextChanged, this, &TDlgLCDText::ShowPositionRange);
    grid->addWidget(ModuleBox, 0, 1);
    grid->addWidget(new QLabel(Text({"Anzeige", "Display", "Visualizza"})), 1, 0);
    ModeBox = new QComboBox;
    ModeBox->addItems({Text({"Text", "Text", "Testo"}), Text({"Dezimal", "Decimal", "Decimale"}), "Hexadezimal",
                       Text({"Binär", "Binary", "Binario"}), Text({"Multi-Text", "Multi-Text", "Multi-testo"})});
    // A Mode outside the five entries leaves no entry chosen, and accept then clamps the index -1
    // to 0.
    ModeBox->setCurrentIndex(text.Mode);
    grid->addWidget(ModeBox, 1, 1);
    XLabel = new QLabel;
    YLabel = new QLabel;
    XEdit = new QLineEdit(PositionText(text.X, text.XVariable));
    YEdit = new QLineEdit(PositionText(text.Y, text.YVariable));
    XEdit->setMaxLength(30);
    YEdit->setMaxLength(30);
    grid->addWidget(XLabel, 2, 0);
    grid->addWidget(XEdit, 2, 1);
    grid->addWidget(YLabel, 3, 0);
    grid->addWidget(YEdit, 3, 1);
    layout->addLayout(grid);
    // This runs only after both labels exist, and runs again on every module change.
    ShowPositionRange();

    auto* zeros = new QGroupBox(Text({"führende Nullen", "leading zeros", "zeri iniziali"}));
    auto* zerosLayout = new QHBoxLayout(zeros);
    SpacesButton = new QRadioButton(Text({"Leerzeichen", "spaces", "spazi"}));
    ZerosButton = new QRadioButton(Text({"Nullen zeigen", "show zeros", "mostra zeri"}));
    (text.ShowZeros ? ZerosButton : SpacesButton)->setChecked(true);
    zerosLayout->addWidget(SpacesButton);
    zerosLayout->addWidget(ZerosButton);
    layout->addWidget(zeros);

    auto* lengthLayout = new QHBoxLayout;
    FixedBox = new QCheckBox(Text({"konstante Länge", "constant length", "lunghezza costante"}));
    FixedBox->setChecked(text.FixedLength);
    DigitsEdit = new QLineEdit(QString::number(text.Digits));
    DigitsEdit->setMaxLength(3);
    lengthLayout->addWidget(FixedBox);
    lengthLayout->addWidget(DigitsEdit);
    layout->addLayout(lengthLayout);

    auto* texts = new QGridLayout;
    for (int i = 0; i < TOLCDText::TextCount; ++i) {
        TextLabels[i] = new QLabel;
        TextEdits[i] = new QLineEdit(QString::fromStdString(text.Texts[static_cast<size_t>(i)]));
        TextEdits[i]->setMaxLength(255);
        // The label beside it counts characters; the message names the line.
        TextEdits[i]->setAccessibleName(QString("Text %1").arg(i + 1));
        // Each lambda captures its own index, so typing recounts only that line's label.
        connect(TextEdits[i], &QLineEdit::textChanged, this, [this, i] { ShowTextLength(i); });
        texts->addWidget(TextLabels[i], i, 0);
        texts->addWidget(TextEdits[i], i, 1);
        ShowTextLength(i);
    }
    layout->addLayout(texts);

    auto* buttons = ButtonRow(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

std::pair<int, int> TDlgLCDText::ModuleSize() const
{
    // dynamic_cast yields null both for a missing name and for an object of another type, and both
    // cases fall back to the block's stored size.
    if (const auto* module = dynamic_cast<const TOLCDBase*>(FindObjectByName(ModuleBox->currentText().toStdString())))
        return {module->Characters, module->Lines};
    return {static_cast<int>(text_.Characters), static_cast<int>(text_.Lines)};
}

void TDlgLCDText::ShowPositionRange()
{
    const auto [characters, lines] = ModuleSize();
    XLabel->setText(QString("X (0...%1)").arg(characters - 1));
    YLabel->setText(QString("Y (0...%1)").arg(lines - 1));
}

void TDlgLCDText::ShowTextLength(int i)
{
    int length = 0;
    std::string expanded;
    // The label shows the length that ExpandCharCodes reports rather than the typed text's size;
    // the expanded text itself is discarded.
    ExpandCharCodes(TextEdits[i]->text().toStdString(), length, false, expanded);
    TextLabels[i]->setText(QString("Text (%1)").arg(length));
}

void TDlgLCDText::accept()
{
    if (!FieldsFitFile(*this))
        return;
    // Positions are checked against the module chosen now, not the one stored in the block.
    const auto [characters, lines] = ModuleSize();
    uint8_t x = 0, y = 0;
    std::string xVariable, yVariable;
    // Both positions are read before either is tested, so a fault in X is reported first, and the
    // refused field gets the focus.
    for (const auto& [edit, fault] :
         {std::pair{XEdit, ReadPosition(XEdit, characters, ColumnOutsideMessage, x, xVariable)},
          std::pair{YEdit, ReadPosition(YEdit, lines, LineOutsideMessage, y, yVariable)}})
        if (fault) {
            RefuseInput(fault, text_.Name);
            edit->setFocus();
            return;
        }
    // An index of -1 (nothing chosen) becomes 0, the Text entry.
    text_.Mode = static_cast<uint8_t>(std::clamp(ModeBox->currentIndex(), 0, static_cast<int>(lmMultiText)));
    // When there are no LCD modules the box is empty, and the old DisplayName is kept.
    if (!ModuleBox->currentText().isEmpty())
        text_.DisplayName = ModuleBox->currentText().toStdString();
    for (int i = 0; i < TOLCDText::TextCount; ++i)
        text_.Texts[static_cast<size_t>(i)] = TextEdits[i]->text().toStdString();
    text_.ShowZeros = ZerosButton->isChecked() ? 1 : 0;
    text_.FixedLength = FixedBox->isChecked();
    text_.X = x;
    text_.XVariable = xVariable;
    text_.Y = y;
    text_.YVariable = yVariable;
    // Text that is not a number takes 1 as StrToIntDef's default, then the value is clamped to
    // 1..MaxDigits, so "0" becomes 1.
    text_.Digits = static_cast<uint8_t>(std::clamp(StrToIntDef(DigitsEdit->text().toStdString(), 1), 1,
                                                   static_cast<int>(TOLCDText::MaxDigits)));
    QDialog::accept();
}

bool EditLCDText(TOBauteil& element, QWidget* owner)
{
    // The element must really be a TOLCDText, because static_cast does not check the type.
    TDlgLCDText dialog(static_cast<TOLCDText&>(element), owner);
    return dialog.exec() == QDialog::Accepted;
}
