/*
 * Tests the pin property dialog TDlgAnschluss: which fields it enables for block pins, byte pins
 * and macro pins, and what OK writes back to the pin (name, inversion, kind, prefix, description).
 * They also cover the name rules with their message numbers, the length limits of the text fields,
 * and the route through the registered dialog opener. The PinDialog fixture builds gates through
 * the type factory. For the opener route, EditThroughOpener queues a zero-delay timer before
 * calling Edit(). The timer then fires inside the modal dialog's event loop, where it fills the
 * fields and accepts.
 */
#include "blocks/logic/DAnschl.h"

#include "app/platform/QtDialogOpener.h"
#include "blocks/logic/OGatter.h"
#include "blocks/logic/OMacro.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/RecordStream.h"
#include "support/PlanFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

class PinDialog : public TPlanTest {
protected:
    // Creates a gate at (100, 100) through the type factory; the cast relies on otGatter yielding
    // a TOGatter.
    TOGatter* NewGate() { return static_cast<TOGatter*>(CreateObjectByType(otGatter, 100, 100)); }

    // Edits the element through the registered dialogs; fill sets the pin
    // dialog's fields before its OK. Result: whether the pin dialog came up.
    bool EditThroughOpener(TOBauteil& element, std::function<void(TDlgAnschluss&)> fill)
    {
        // The opener lives only for this call; constructing it is what lets element.Edit() bring
        // up the registered dialogs.
        TQtDialogOpener opener(nullptr);
        bool shown = false;
        // Queued before Edit(), so it runs once the modal dialog's own event loop is spinning,
        // when activeModalWidget() is that dialog.
        QTimer::singleShot(0, [&] {
            // If the active modal widget is not a pin dialog, shown stays false and nothing is
            // filled or accepted.
            if (auto* dialog = qobject_cast<TDlgAnschluss*>(QApplication::activeModalWidget())) {
                shown = true;
                fill(*dialog);
                dialog->accept();
            }
        });
        // Edit() blocks until the dialog closes, which here is the accept() queued above.
        element.Edit();
        return shown;
    }
};

// On a gate's output pin, kind, 16-bit choice, description and its label are all locked, but
// inversion is offered. A bit pin's name field starts with the "." prefix, and a block pin carries
// no help context.
TEST_F(PinDialog, BlockPinsKeepTheirKindAndDescription)
{
    TOGatter* gate = NewGate();
    TDlgAnschluss dialog(*gate->Output);
    EXPECT_FALSE(dialog.RadioBox->isEnabled());
    EXPECT_FALSE(dialog.RadioGroup1->button(pk16)->isEnabled());
    EXPECT_FALSE(dialog.Edit2->isEnabled());
    EXPECT_FALSE(dialog.Label2->isEnabled());
    EXPECT_TRUE(dialog.CheckBox1->isEnabled());
    EXPECT_EQ(dialog.Edit1->text(), ".");
    EXPECT_FALSE(dialog.property("HelpContext").isValid());

    // A block with one pk8 pin: its dialog pre-checks the byte kind and offers no inversion.
    TTestBlock* block = Block(300, 100, {pk8});
    TDlgAnschluss byteDialog(*block->Pin(0));
    EXPECT_FALSE(byteDialog.CheckBox1->isEnabled()); // a byte pin has no inversion
    EXPECT_TRUE(byteDialog.RadioGroup1->button(pk8)->isChecked());
}

// OK on a gate input writes the typed name and the inversion flag. The kind stays bit and the
// prefix stays ".", and no message is raised.
TEST_F(PinDialog, OkWritesNameAndInversion)
{
    TOGatter* gate = NewGate();
    TDlgAnschluss dialog(*gate->Inputs[1]);
    dialog.Edit1->setText("RB.2");
    dialog.CheckBox1->setChecked(true);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(gate->Inputs[1]->Name, "RB.2");
    EXPECT_EQ(gate->Inputs[1]->Inverted, 1);
    EXPECT_EQ(gate->Inputs[1]->Kind, pkBit);
    EXPECT_EQ(gate->Inputs[1]->Prefix, ".");
    EXPECT_TRUE(Sink.Messages.empty());
}

// Giving the bit pin "foo" raises message 1, and the pin keeps its previous name "RB.1".
TEST_F(PinDialog, PinRulesApplyToTheName)
{
    TOGatter* gate = NewGate();
    TOAnschluss* input = gate->Inputs[0];
    input->SetSignalName("RB.1");
    EXPECT_TRUE(EditThroughOpener(*input, [](TDlgAnschluss& d) { d.Edit1->setText("foo"); })); // a byte name on a bit pin
    EXPECT_TRUE(Shown(1));
    EXPECT_EQ(input->Name, "RB.1") << "a refused name leaves the old one";

    // A pin whose name its block fixes: refused on edit, kept on rename.
    TOAnschluss* fixed = gate->Output;
    // With Changeable cleared and a wire attached, Edit() answers with message 47. A dialog opened
    // directly and accepted with a new name answers with 81 and keeps "RC.0".
    fixed->Changeable = 0;
    fixed->Name = "RC.0";
    Wire({Node(200, 115), fixed});
    fixed->Edit();
    EXPECT_TRUE(Shown(47));
    TDlgAnschluss direct(*fixed);
    direct.Edit1->setText("RC.1");
    direct.accept();
    EXPECT_TRUE(Shown(81));
    EXPECT_EQ(fixed->Name, "RC.0");
}

TEST_F(PinDialog, LongStoredTextsSurviveAnOk)
{
    TOGatter* gate = NewGate();
    // A stored name of 43 characters: the dialog raises the field's maxLength to the stored
    // length, so an unchanged OK keeps the whole name.
    const std::string longName = "R" + std::string(40, 'x') + ".1";
    gate->Inputs[0]->Name = longName;
    TDlgAnschluss dialog(*gate->Inputs[0]);
    dialog.accept();
    EXPECT_EQ(gate->Inputs[0]->Name, longName);
    EXPECT_EQ(dialog.Edit1->maxLength(), static_cast<int>(longName.size()));

    // A pin with a short name gets the plain limits: 40 typed characters are cut to 32 in the name
    // field and 30 to 24 in the description.
    TDlgAnschluss fresh(*gate->Inputs[1]);
    fresh.Edit1->setText(QString(40, 'y'));
    EXPECT_EQ(fresh.Edit1->text().size(), 32);
    fresh.Edit2->setText(QString(30, 'd'));
    EXPECT_EQ(fresh.Edit2->text().size(), 24);
}

TEST_F(PinDialog, MacroPinKindResetsTheNameField)
{
    // MacroEnter makes the new input pin land inside the macro, so the dialog treats it as a macro
    // pin.
    auto* macro = static_cast<TOMacro*>(CreateObjectByType(otMacro, 100, 100));
    MacroEnter(macro);
    auto* input = static_cast<TOMacroPin*>(CreateObjectByType(otMacroEingang, 50, 50));
    ASSERT_NE(input, nullptr);
    TDlgAnschluss dialog(*input);
    // A macro pin may change kind and description but not inversion. Its help context is 42 for an
    // input, and 43 for an output as checked at the end.
    EXPECT_TRUE(dialog.RadioBox->isEnabled());
    EXPECT_TRUE(dialog.Edit2->isEnabled());
    EXPECT_FALSE(dialog.CheckBox1->isEnabled());
    EXPECT_EQ(dialog.property("HelpContext").toInt(), 42);
    // Switching kind rewrites the name field: 16 bit empties it, bit puts back the "." prefix.
    dialog.RadioGroup1->button(pk16)->click();
    EXPECT_EQ(dialog.Edit1->text(), "");
    dialog.RadioGroup1->button(pkBit)->click();
    EXPECT_EQ(dialog.Edit1->text(), ".");

    // OK with pk8 writes kind, an empty prefix, name and description to the inner pin and mirrors
    // kind and name to the macro's first outer input.
    dialog.RadioGroup1->button(pk8)->click();
    dialog.Edit1->setText("SPEED");
    dialog.Edit2->setText("Speed");
    dialog.accept();
    EXPECT_EQ(input->Kind, pk8);
    EXPECT_EQ(input->Prefix, "");
    EXPECT_EQ(input->Name, "SPEED");
    EXPECT_EQ(input->Description, "Speed");
    EXPECT_EQ(macro->InPins[0]->Kind, pk8);
    EXPECT_EQ(macro->InPins[0]->Name, "SPEED");
    EXPECT_TRUE(Sink.Messages.empty());

    auto* output = static_cast<TOMacroPin*>(CreateObjectByType(otMacroAusgang, 50, 150));
    TDlgAnschluss outputDialog(*output);
    EXPECT_EQ(outputDialog.property("HelpContext").toInt(), 43);
}

// Read back from a file or the clipboard, a macro's pins still offer no
// inversion, and an OK leaves them not inverted.
TEST_F(PinDialog, MacroReadBackOffersNoInversionOnItsPins)
{
    auto* macro = static_cast<TOMacro*>(CreateObjectByType(otMacro, 100, 100));
    {
        // The scope only covers the creation of the inner input, which gives the macro its first
        // outer pin.
        TMacroScope scope(*macro);
        CreateObjectByType(otMacroEingang, 50, 50);
    }
    // The outer pin is forced inverted before saving, so the copy is read back with that flag set.
    macro->InPins[0]->Inverted = 1;
    TPrjWriter out;
    macro->Save(out);
    auto* copy = static_cast<TOMacro*>(CreateObjectByType(otMacro, 300, 100));
    TPrjReader in(out.Bytes());
    copy->Load(in);

    // The dialog shows inversion neither as enabled nor as checked, and OK writes 0 over the
    // loaded 1.
    TDlgAnschluss outer(*copy->InPins[0]);
    EXPECT_FALSE(outer.CheckBox1->isEnabled());
    EXPECT_FALSE(outer.CheckBox1->isChecked());
    outer.accept();
    EXPECT_EQ(copy->InPins[0]->Inverted, 0);
    TDlgAnschluss inner(*copy->InnerIn[0]);
    EXPECT_FALSE(inner.CheckBox1->isEnabled());
}

TEST_F(PinDialog, OpenerShowsItForPinsAndMacroPins)
{
    TOGatter* gate = NewGate();
    // The opener route for an ordinary pin: the name typed in the queued callback reaches the
    // gate's output.
    EXPECT_TRUE(EditThroughOpener(*gate->Output, [](TDlgAnschluss& d) { d.Edit1->setText("RD.4"); }));
    EXPECT_EQ(gate->Output->Name, "RD.4");

    auto* macro = static_cast<TOMacro*>(CreateObjectByType(otMacro, 300, 100));
    MacroEnter(macro);
    auto* output = static_cast<TOMacroPin*>(CreateObjectByType(otMacroAusgang, 50, 50));
    // An inner node wired to the macro output, so the rename has a net to spread to.
    TOKnoten* inner = Node(20, 55);
    Wire({inner, output});
    EXPECT_TRUE(EditThroughOpener(*output, [](TDlgAnschluss& d) {
        d.Edit1->setText("RE.1");
        d.Edit2->setText("Alarm");
    }));
    // The macro pin's own Edit hands the result to the outer pin and the inner net.
    EXPECT_EQ(macro->OutPins[0]->Description, "Alarm");
    EXPECT_EQ(macro->OutPins[0]->Name, "RE.1");
    EXPECT_EQ(inner->Name, "RE.1");
}

} // namespace
