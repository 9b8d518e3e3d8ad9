/*
 * Runs the property dialog of a mono-flop or delay element. The constructor copies the element
 * into the controls. Toggling the function choice shows either the delay-kind box or the retrigger
 * box. accept() checks the fields, the name and a fixed length before it writes anything back, so
 * a refusal keeps the dialog open and leaves the element unchanged. EditPuls builds the dialog on
 * the stack and runs it modally.
 */
#include "blocks/logic/DPuls.h"

#include "app/DialogSupport.h"
#include "app/FieldsFitFile.h"
#include "blocks/logic/OPuls.h"
#include "model/Utils.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <initializer_list>

namespace {

constexpr int MinLengthMs = 1;
constexpr int LengthRefusedMessage = 30;

// A group box of radio buttons, ids from 0, with the given one checked.
QButtonGroup* AddRadioGroup(QGroupBox* box, std::initializer_list<TCaption> captions, int checked)
{
    // The layout is installed on the box and the group is parented to it, so both live as long as
    // the box.
    auto* layout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    int id = 0;
    for (const TCaption& caption : captions) {
        auto* button = new QRadioButton(Text(caption));
        group->addButton(button, id++);
        layout->addWidget(button);
    }
    // The checked id must be one of 0 to the caption count minus one, because it is looked up
    // among the buttons just added.
    group->button(checked)->setChecked(true);
    return group;
}

} // namespace

TDlgPuls::TDlgPuls(TOPuls& puls, QWidget* parent) : QDialog(parent), puls_(puls)
{
    setWindowTitle(Text({"Mono-Flop Info", "Mono-Flop Info", "Gestione Monostabili"}));
    auto* layout = new QVBoxLayout(this);

    layout->addWidget(new QLabel(Text({"Name", "Name", "Nome"})));
    Edit1 = new QLineEdit(QString::fromStdString(puls.Name));
    Edit1->setMaxLength(64);
    layout->addWidget(Edit1);

    layout->addWidget(new QLabel(Text({"Impulslänge", "Pulse length", "Durata impulso"})));
    // In variable mode the field shows the name of the length variable; otherwise it shows the
    // fixed length in ms, e.g. Length 500 gives "500".
    const std::string length = puls.Mode == pmVariable ? puls.LengthName : std::to_string(puls.Length);
    Edit2 = new QLineEdit(QString::fromStdString(length));
    Edit2->setMaxLength(64);
    layout->addWidget(Edit2);
    // The hint shows the range a fixed length must fall in; accept() checks the same two bounds.
    Label3 = new QLabel(QString("(%1 - %2)").arg(MinLengthMs).arg(PulsMaxLengthMs()));
    layout->addWidget(Label3);

    auto* functionBox = new QGroupBox(Text({"Funktion", "Function", "Imposta"}));
    RadioGroup2 = AddRadioGroup(functionBox,
                                {{"Mono-Flop", "Mono-Flop", "Monostabile"}, {"Verzögerung", "Delay", "Ritardo"}},
                                puls.IsDelay ? 1 : 0);
    layout->addWidget(functionBox);

    DelayBox = new QGroupBox;
    RadioGroup1 = AddRadioGroup(DelayBox, {{"Anzug", "On-Delay", "Pre"}, {"Abfall", "Off-Delay", "Slop"}},
                                puls.DelayKind);
    layout->addWidget(DelayBox);

    GroupBox1 = new QGroupBox;
    auto* retriggerLayout = new QVBoxLayout(GroupBox1);
    Checkbox1 = new QCheckBox(Text({"Retriggerbar", "Retrigger", "Retrigger"}));
    Checkbox1->setChecked(puls.Retrigger);
    retriggerLayout->addWidget(Checkbox1);
    layout->addWidget(GroupBox1);

    auto* buttons = ButtonRow(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // idToggled fires for both the button losing its check and the one gaining it;
    // ShowFunctionOptions reads only the checked id, so each call gives the same result.
    connect(RadioGroup2, &QButtonGroup::idToggled, this, [this] { ShowFunctionOptions(); });
    // Called once so the first view matches the element's function before any toggle happens.
    ShowFunctionOptions();
}

// A delay has a kind, a mono-flop may be retriggerable.
void TDlgPuls::ShowFunctionOptions()
{
    const bool delay = RadioGroup2->checkedId() == 1;
    DelayBox->setVisible(delay);
    GroupBox1->setVisible(!delay);
}

// Every input is judged before anything is written back, so a refusal
// leaves the element as it was.
void TDlgPuls::accept()
{
    if (!FieldsFitFile(*this))
        return;
    if (!NameAccepted(puls_, Edit1->text().toStdString()))
        return;
    std::string length = Edit2->text().trimmed().toStdString();
    // A blank field counts as the minimum length, so it becomes a fixed length of 1 ms.
    if (length.empty())
        length = std::to_string(MinLengthMs);
    int64_t value = 0;
    // The text decides the mode: "250" parses as a number and is a fixed length, while "T_on" does
    // not and is taken as a variable name.
    const bool fixed = IsNumber(length, value);
    // Only fixed lengths are range-checked; e.g. "0" is refused and the dialog stays open, while a
    // variable name is stored without a range check.
    if (fixed && (value < MinLengthMs || value > PulsMaxLengthMs())) {
        RefuseInput(LengthRefusedMessage, puls_.Name);
        return;
    }
    // Every check has passed by this point, so the writes below cannot be cut off halfway by a
    // refusal.
    puls_.Retrigger = Checkbox1->isChecked();
    puls_.IsDelay = RadioGroup2->checkedId() == 1;
    puls_.DelayKind = static_cast<uint8_t>(RadioGroup1->checkedId());
    puls_.SetName(Edit1->text().toStdString());
    if (fixed) {
        puls_.Length = static_cast<uint16_t>(value);
        puls_.Mode = pmFixed;
    } else {
        puls_.LengthName = CutName(length);
        puls_.Mode = pmVariable;
    }
    QDialog::accept();
}

bool EditPuls(TOBauteil& element, QWidget* owner)
{
    // The caller must pass a TOPuls; the cast is unchecked.
    TDlgPuls dialog(static_cast<TOPuls&>(element), owner);
    return dialog.exec() == QDialog::Accepted;
}
