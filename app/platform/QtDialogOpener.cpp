/*
 * Opens an element's modal property dialog chosen by its type, and asks for a password. The
 * constructor registers the opener through SetDialogOpener and the destructor unregisters it with
 * nullptr, so the object's lifetime bounds when it is registered. EditElement finds the dialog in
 * a table by type code. A type with no row opens nothing and returns false, as does a cancelled
 * dialog.
 */
#include "app/platform/QtDialogOpener.h"

#include "app/DialogSupport.h"

#include "blocks/logic/DData.h"
#include "blocks/logic/DGatter.h"
#include "blocks/logic/DGND.h"
#include "blocks/logic/DMux.h"
#include "blocks/logic/DInc.h"
#include "blocks/logic/DKnoten.h"
#include "blocks/logic/DAnschl.h"
#include "blocks/logic/DKomment.h"
#include "blocks/logic/DSPL.h"
#include "blocks/logic/DSRegister.h"
#include "blocks/logic/DSTrigg.h"
#include "blocks/logic/DVergl.h"
#include "blocks/logic/DRSff.h"
#include "blocks/logic/DTimer.h"
#include "blocks/logic/DPuls.h"
#include "blocks/logic/DPulsin.h"
#include "blocks/logic/DPulsout.h"
#include "blocks/logic/DZaehler.h"
#include "blocks/logic/DBv.h"
#include "blocks/logic/DLimit.h"
#include "blocks/logic/DMathe.h"
#include "blocks/logic/DVRZaehl.h"
#include "blocks/logic/DTabelle.h"
#include "blocks/logic/DCall.h"
#include "blocks/periph/DIIBase.h"
#include "blocks/periph/DIIData.h"
#include "blocks/periph/DEE.h"
#include "blocks/periph/DSPIBase.h"
#include "blocks/periph/DSPIData.h"
#include "blocks/periph/DLCDBase.h"
#include "blocks/periph/DLCDText.h"
#include "app/sheet/SheetWindows.h"
#include "blocks/periph/DUData.h"
#include "blocks/periph/DUart.h"
#include "blocks/periph/DSleep.h"
#include "blocks/periph/DShot.h"
#include "blocks/periph/DBoot.h"
#include "blocks/periph/DExtObj.h"
#include "blocks/periph/DUniCopy.h"
#include "model/OBauteil.h"
#include "model/PasswordPrompt.h"
#include "model/PlanGlobals.h"
#include "model/Settings.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <vector>

namespace {

// Shows an element type's dialog D<name> modally; true on OK.
using TEditDialog = bool (*)(TOBauteil& element, QWidget* owner);

// One row of the table: a type code and the function that shows its dialog.
struct TDialogEntry {
    int Type;
    TEditDialog Edit;
};

// A macro has no property dialog: editing it shows its inside on the macro
// sheet, where it stays entered until that sheet closes.
bool EditMacroInside(TOBauteil&, QWidget*)
{
    // Returns whether the macro sheet exists after the call, that is, whether opening it worked.
    OpenSheetWindow(MacroPage);
    return SheetWindowExists(MacroPage);
}

// One row per element type that has a property dialog.
const std::vector<TDialogEntry> elementDialogs = {
    {otGatter, EditGatter},
    {otMux, EditMux},
    {otGND, EditGND},
    {otTabelle, EditTabelle},
    {otCall, EditCall},
    {otINC, EditInc},
    {otKnoten, EditKnoten},
    {otInput, EditAnschluss},
    {otOutput, EditAnschluss},
    {otMacroEingang, EditAnschluss},
    {otMacroAusgang, EditAnschluss},
    {otText, EditKommentar},
    {otSPL, EditSPL},
    {otData, EditData},
    {otStrigg, EditStrigg},
    {otSRegist, EditSRegist},
    {otVergl, EditVergl},
    {otTimer, EditTimer},
    {otRSFF, EditRSFF},
    {otPuls, EditPuls},
    {otPulsin, EditPulsIn},
    {otPulsout, EditPulsOut},
    {otZaehler, EditZaehler},
    {otBV, EditBV},
    {otLimit, EditLimit},
    {otMathe, EditMathe},
    {otVRZaehl, EditVRZaehl},
    {otMacro, EditMacroInside},
    {otUart, EditUart},
    {otUData, EditUData},
    {otSleep, EditSleep},
    {otShot, EditShot},
    {otBoot, EditBoot},
    {otIIBase, EditIIBase},
    {otIIData, EditIIData},
    {otSPIBase, EditSPIBase},
    {otSPIData, EditSPIData},
    {otLCDBase, EditLCDBase},
    {otLCDText, EditLCDText},
    {otEXTOBJ, EditExtObj},
    {otUNICOPY, EditUniCopy},
    {otEE, EditEE},
};

// A linear search; the first row with a matching type wins, and an unknown type gives nullptr.
TEditDialog DialogOf(int type)
{
    for (const TDialogEntry& entry : elementDialogs)
        if (entry.Type == type)
            return entry.Edit;
    return nullptr;
}

} // namespace

TQtDialogOpener::TQtDialogOpener(QWidget* owner)
    : owner_(owner)
{
    // Registers this object; the destructor undoes this by passing nullptr.
    SetDialogOpener(this);
}

TQtDialogOpener::~TQtDialogOpener()
{
    SetDialogOpener(nullptr);
}

bool TQtDialogOpener::EditElement(TOBauteil& element)
{
    const TEditDialog edit = DialogOf(element.Typ);
    // Short-circuits, so a type without a dialog returns false without calling anything.
    return edit && edit(element, owner_);
}

bool TQtDialogOpener::AskPassword(std::string& entry)
{
    // The caption and both labels come in the current Language.
    const TPasswordPromptTexts texts = PasswordPromptTexts(Language);
    QDialog dialog(owner_);
    dialog.setObjectName("DlgPassword");
    dialog.setWindowTitle(QString::fromStdString(texts.Caption));
    // The entry is masked as it is typed.
    auto* field = new QLineEdit(&dialog);
    field->setEchoMode(QLineEdit::Password);
    // OK accepts and Cancel rejects the dialog.
    auto* buttons = ButtonRow(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QString::fromStdString(texts.FirstLabel), &dialog));
    layout->addWidget(new QLabel(QString::fromStdString(texts.SecondLabel), &dialog));
    layout->addWidget(field);
    layout->addWidget(buttons);
    // On cancel, entry is left as it was.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // toStdString gives the typed text as UTF-8.
    entry = field->text().toStdString();
    return true;
}
