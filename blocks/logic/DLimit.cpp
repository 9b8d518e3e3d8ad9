/*
 * Edits a limiter's name, upper and lower limit text, and data width. Any limit text that fits the
 * field is stored as typed. Only when both limits parse with IsNumber are they compared, and then
 * only to show a hint. The width choice selects which range captions the two labels show, and they
 * update as the user clicks.
 */
#include "blocks/logic/DLimit.h"

#include "app/DialogSupport.h"
#include "app/FieldsFitFile.h"
#include "blocks/logic/DChoice.h"
#include "blocks/logic/OLimit.h"
#include "model/DFehler.h"
#include "model/Utils.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Message number given to ShowError when the lower limit exceeds the upper one.
constexpr int CrossedLimitsMessage = 42;
constexpr int LimitLength = 30;

// Indexed by width: 0 is 8 bits, up to 3 for 32 bits, matching the order of the width choices.
const TCaption upperLabels[TOLimit::WidthCount] = {
    {"Oberes Limit (0...255)", "Upper limit (0...255)", "Limite superiore (0...255)"},
    {"Oberes Limit (0...65535)", "Upper Limit (0...65535)", "Limite superiore (0...65535)"},
    {"Oberes Limit (0...16777215)", "Upper Limit (0...16777215)", "Limite superiore (0...16777215)"},
    {"Oberes Limit (0...4294967295)", "Upper Limit (0...4294967295)", "Limite superiore (0...4294967295)"},
};
const TCaption lowerLabels[TOLimit::WidthCount] = {
    {"Unteres Limit (0...255)", "Lower Limit (0...255)", "Limite inferiore (0...255)"},
    {"Unteres Limit (0...65535)", "Lower Limit (0...65535)", "Limite inferiore (0...65535)"},
    {"Unteres Limit (0...16777215)", "Lower Limit (0...16777215)", "Limite inferiore (0...16777215)"},
    {"Unteres Limit (0...4294967295)", "Lower Limit (0...4294967295)", "Limite inferiore (0...4294967295)"},
};

// Adds the label and then its field below it, capped at LimitLength characters, and returns the
// field for the caller to keep.
QLineEdit* AddLimitEdit(QVBoxLayout& layout, QLabel* label, const std::string& limit)
{
    layout.addWidget(label);
    auto* edit = new QLineEdit(QString::fromStdString(limit));
    edit->setMaxLength(LimitLength);
    layout.addWidget(edit);
    return edit;
}

} // namespace

TDlgLimit::TDlgLimit(TOLimit& block, QWidget* parent) : QDialog(parent), block_(block)
{
    setWindowTitle(Text({"Limiter - Info", "Limiter - Info", "Gestione filtro digitale (limiter)"}));
    auto* layout = new QVBoxLayout(this);

    layout->addWidget(new QLabel(Text({"Name", "Name", "Nome"})));
    Edit1 = new QLineEdit(QString::fromStdString(block.Name));
    Edit1->setMaxLength(64);
    layout->addWidget(Edit1);

    UpperLabel = new QLabel;
    Edit2 = AddLimitEdit(*layout, UpperLabel, block.UpperLimit);
    LowerLabel = new QLabel;
    Edit3 = AddLimitEdit(*layout, LowerLabel, block.LowerLimit);

    RadioGroup1 = AddChoiceGroup(*this, *layout, {"Typ", "Type", "Risoluzione"},
                                 {{"8-Bit", "8-Bit", "8-Bit"}, {"16-Bit", "16-Bit", "16-Bit"},
                                  {"24-Bit", "24-Bit", "24-Bit"}, {"32-Bit", "32-Bit", "32-Bit"}},
                                 block.DataWidth);
    connect(RadioGroup1, &QButtonGroup::idClicked, this, &TDlgLimit::ShowRangeLabels);
    // idClicked fires only on user clicks, so this call sets the first captions. The stored
    // DataWidth must lie in 0..WidthCount-1 because it indexes the caption arrays.
    ShowRangeLabels(block.DataWidth);
    AddOkCancel(*this, *layout);
}

void TDlgLimit::ShowRangeLabels(int width)
{
    UpperLabel->setText(Text(upperLabels[width]));
    LowerLabel->setText(Text(lowerLabels[width]));
}

// Crossed numeric limits are only warned of: the upper one wins at run time.
void TDlgLimit::accept()
{
    if (!FieldsFitFile(*this))
        return;
    if (!NameAccepted(block_, Edit1->text().toStdString()))
        return;
    const std::string upper = Edit2->text().trimmed().toStdString();
    const std::string lower = Edit3->text().trimmed().toStdString();
    int64_t upperValue = 0;
    int64_t lowerValue = 0;
    // Example: upper "10" and lower "20" show the hint and still save both, while an upper of
    // "MAX" skips the comparison.
    if (IsNumber(upper, upperValue) && IsNumber(lower, lowerValue) && lowerValue > upperValue)
        ShowError(CrossedLimitsMessage, mkHint, block_.Name);
    // The trimmed text is stored, so leading and trailing spaces are dropped.
    block_.UpperLimit = upper;
    block_.LowerLimit = lower;
    block_.DataWidth = static_cast<uint8_t>(RadioGroup1->checkedId());
    // The hint does not stop the save; the name is written last, after the data fields.
    block_.SetName(Edit1->text().toStdString());
    QDialog::accept();
}

bool EditLimit(TOBauteil& element, QWidget* owner)
{
    TDlgLimit dialog(static_cast<TOLimit&>(element), owner);
    return dialog.exec() == QDialog::Accepted;
}
