/*
 * Dialog for a label element that is either a source or a target. Choosing a role swaps the
 * source's name field and hint for a combo of existing source names. On OK, a target takes the
 * name from the combo and joins its pin to that source's signal. A source gets the typed name, or
 * a fresh one when that name is empty or already held by another source. The combo list is built
 * once from ObjList when the dialog opens.
 */
#include "blocks/logic/DSPL.h"

#include "app/DialogSupport.h"
#include "app/FieldsFitFile.h"
#include "blocks/logic/OSPL.h"
#include "model/ObjList.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const TCaption roleCaptions[] = {
    {"ist Quelle", "is source", "sorgente"},
    {"ist Ziel", "is destination", "destinazione"},
};

} // namespace

TDlgSPL::TDlgSPL(TOSPL& label, QWidget* parent) : QDialog(parent), label_(label)
{
    setObjectName("DlgSPL");
    setWindowTitle(Text({"Label Info", "Label Info", "Gestione etichette schema ettrico"}));
    auto* layout = new QVBoxLayout(this);

    auto* roleBox = new QGroupBox(Text({"Typ", "Type", "Typ"}), this);
    auto* roleLayout = new QVBoxLayout(roleBox);
    RadioGroup1 = new QButtonGroup(this);
    // roleCaptions is indexed by role, so the roles from lrSource to lrTarget must lie in 0..1,
    // and each button's id is its role.
    for (int role = lrSource; role <= lrTarget; ++role) {
        auto* button = new QRadioButton(Text(roleCaptions[role]), roleBox);
        RadioGroup1->addButton(button, role);
        roleLayout->addWidget(button);
    }
    // label.Role must be one of the two ids to find a button.
    RadioGroup1->button(label.Role)->setChecked(true);
    layout->addWidget(roleBox);

    const QString name = QString::fromStdString(label.Name);
    Edit1 = new QLineEdit(name, this);
    Edit1->setObjectName("Edit1");
    Edit1->setMaxLength(MaxNameLength);
    layout->addWidget(Edit1);
    HintLabel = new QLabel(Text({"(leer = auto)", "(empty = auto)", "(empty= auto)"}), this);
    layout->addWidget(HintLabel);

    SourceLabel = new QLabel(Text({"Quelle", "Source", "Sorgente"}), this);
    layout->addWidget(SourceLabel);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setEditable(true);
    // Every source label in ObjList is listed, this one included if it is a source, and findText
    // keeps each name once; e.g. two sources named "A" give one item.
    for (const auto& element : ObjList)
        if (auto* other = dynamic_cast<TOSPL*>(element.get()); other && other->IsSource())
            if (const QString source = QString::fromStdString(other->Name); ComboBox1->findText(source) < 0)
                ComboBox1->addItem(source);
    // The edit text starts as the label's own name, so an unchanged target keeps following the
    // same source.
    ComboBox1->setEditText(name);
    layout->addWidget(ComboBox1);

    auto* buttons = ButtonRow(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(RadioGroup1, &QButtonGroup::idToggled, this, [this] { ShowRoleControls(); });
    // Called once so the controls shown match the label's current role.
    ShowRoleControls();
}

void TDlgSPL::ShowRoleControls()
{
    const bool source = RadioGroup1->checkedId() == lrSource;
    Edit1->setVisible(source);
    HintLabel->setVisible(source);
    SourceLabel->setVisible(!source);
    ComboBox1->setVisible(!source);
}

void TDlgSPL::accept()
{
    if (!FieldsFitFile(*this))
        return;
    // The role decides which control's text becomes the name; the hidden control's text is
    // ignored.
    if (RadioGroup1->checkedId() == lrTarget)
        AcceptTarget();
    else
        AcceptSource();
    QDialog::accept();
}

// A target follows the source of the chosen name; without one its net is an
// unassigned bit net.
void TDlgSPL::AcceptTarget()
{
    label_.SetRole(lrTarget);
    label_.Name = CutName(ComboBox1->currentText().toStdString());
    // The pin's description mirrors the label name in both outcomes below.
    label_.Pin->Description = label_.Name;
    // The search passes this label so that it never finds itself; a match gives its signal to this
    // label's pin.
    if (TOSPL* source = FindSourceLabel(label_.Name, &label_))
        label_.Pin->SetSignalName(source->Pin->Name);
    else
        label_.Pin->Name = ".";
}

void TDlgSPL::AcceptSource()
{
    std::string name = Edit1->text().toStdString();
    // E.g. an empty field, or "A" while another source is already named "A", is replaced by
    // FreshLabelName for this label's page, and the field shows the new name.
    if (name.empty() || FindSourceLabel(name, &label_))
        Edit1->setText(QString::fromStdString(name = FreshLabelName(label_.Page, &label_)));
    // Renamed in the old role: a former target has no targets to take along.
    label_.SetName(name);
    label_.SetRole(lrSource);
}

bool EditSPL(TOBauteil& element, QWidget* owner)
{
    // The element's type is checked: anything that is not a TOSPL returns false without a dialog.
    auto* label = dynamic_cast<TOSPL*>(&element);
    if (!label)
        return false;
    TDlgSPL dialog(*label, owner);
    return dialog.exec() == QDialog::Accepted;
}
