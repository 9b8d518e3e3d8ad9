// Every block dialog with a name field, opened as a right-click opens it:
// a name the generated source cannot carry is refused with message 14 naming
// the element (542 when a character is not allowed, naming it too), the
// dialog stays open and the element keeps its name.

#include "app/platform/QtDialogOpener.h"
#include "blocks/logic/OGatter.h"
#include "model/ElementNames.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/Settings.h"
#include "support/EmitterDevice.h"
#include "support/RecordingSink.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QString>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

const uint8_t namedBlocks[] = {otGatter, otTimer, otZaehler, otPuls,  otData,   otStrigg, otSRegist, otTabelle,
                               otRSFF,   otMux,   otPulsin,  otPulsout, otVRZaehl, otBV,   otLimit};

class ElementNameDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearProject();
        CurrentPage = 0;
        ASSERT_TRUE(device_.Loaded());
    }
    void TearDown() override { ClearProject(); }

    // Opens the element's dialog through the dialog opener, types name into
    // its name field and presses OK. Result: the dialog closed.
    bool EditName(TOBauteil& element, const std::string& name)
    {
        TQtDialogOpener opener(nullptr);
        bool closed = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QLineEdit* field = nullptr;
            for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
                if (!field && edit->text().toStdString() == element.Name)
                    field = edit;
            ASSERT_NE(field, nullptr) << int(element.Typ);
            field->setText(QString::fromStdString(name));
            dialog->accept();
            closed = !dialog->isVisible();
            if (!closed)
                dialog->reject();
        });
        element.Edit();
        return closed;
    }

    TEmitterDevice device_{"PIC16F887", true};
    TRecordingSink sink;
};

} // namespace

TEST_F(ElementNameDialogs, NamesTheSourceCannotCarryAreRefusedNamingTheElement)
{
    // A character names do not allow is named (the table's name is upper
    // case); registers and bits of the device in any case (the assembler
    // ignores case) and labels the source writer writes are just invalid.
    const std::pair<const char*, const char*> refused[] = {
        {"A.B 1", "."}, {"RD.0", "."}, {".", "."},     {" ", " "},      {"LED 1", " "}, {"1ST", "1"},
        {"Grün", "ü"},  {"X-1", "-"},  {"Zähler", "ä"}, {"PORTB", ""},   {"STATUS", ""}, {"SR0", ""},
        {"portb", ""},  {"c1out", ""}, {"SYS_INIT", ""}, {"MAIN", ""}};
    for (uint8_t type : namedBlocks) {
        TOBauteil* element = CreateObjectByType(type, 100, 100);
        RenumberCounter = 1;
        RenumberAll(RenumberCounter);
        const std::string before = element->Name;
        for (const auto& [name, character] : refused) {
            SCOPED_TRACE(std::to_string(type) + " \"" + name + "\"");
            sink.Messages.clear();
            EXPECT_FALSE(EditName(*element, name));
            EXPECT_EQ(element->Name, before);
            ASSERT_EQ(sink.Messages.size(), 1u);
            if (*character == 0) {
                EXPECT_EQ(sink.Messages[0].Heading, "Fehler 14");
                EXPECT_EQ(sink.Messages[0].Text, before + ": Ungültiger Name!");
                continue;
            }
            const std::string shown = type == otTabelle ? QString(character).toUpper().toStdString() : character;
            EXPECT_EQ(sink.Messages[0].Heading, "Fehler 542");
            EXPECT_EQ(sink.Messages[0].Text, before + ": \"" + shown +
                                                 "\" ist in Namen nicht erlaubt (nur A-Z, a-z, 0-9 und _, "
                                                 "keine Ziffer am Anfang). Ungültiger Name!");
        }
        sink.Messages.clear();
        EXPECT_TRUE(EditName(*element, "MOTOR_1")) << int(type);
        EXPECT_EQ(element->Name, "MOTOR_1") << int(type);
        EXPECT_TRUE(sink.Messages.empty()) << int(type);
        DeleteObject(element);
    }
}

// The empty name stands for the next automatic one.
TEST_F(ElementNameDialogs, EmptyNameGivesTheAutomaticOne)
{
    for (uint8_t type : namedBlocks) {
        TOBauteil* element = CreateObjectByType(type, 100, 100);
        EXPECT_TRUE(EditName(*element, "")) << int(type);
        EXPECT_TRUE(IsSourceName(element->Name)) << int(type) << " " << element->Name;
        DeleteObject(element);
    }
}

// A net named in the pin or the node dialog is refused the same way when the
// source would declare a variable the device's header already has (C1OUT of
// the 16F887 in any case, also as a bit net's register) or a label of the
// source writer: message 14 with the block (the node by its number) and the
// net, the dialog stays open and the net keeps its name.
TEST_F(ElementNameDialogs, NetNamesTheSourceCannotCarryAreRefusedInThePinAndNodeDialogs)
{
    auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, 100, 100));
    auto* node = CreateObjectByType(otKnoten, 300, 100);
    RenumberCounter = 1;
    RenumberAll(RenumberCounter);
    const std::pair<TOBauteil*, std::string> editors[] = {{gate->Output, gate->Name},
                                                          {node, "#" + std::to_string(node->Number)}};
    for (const auto& [element, shownAs] : editors) {
        for (const char* net : {"C1OUT.0", "c1out.1", "SYS_TMP1.0"}) {
            sink.Messages.clear();
            const std::string before = element->Name;
            EXPECT_FALSE(EditName(*element, net)) << shownAs << " " << net;
            EXPECT_EQ(element->Name, before) << net;
            ASSERT_EQ(sink.Messages.size(), 1u) << shownAs << " " << net;
            EXPECT_EQ(sink.Messages[0].Heading, "Fehler 14");
            EXPECT_EQ(sink.Messages[0].Text, shownAs + ": " + net + " Ungültiger Name!");
        }
        sink.Messages.clear();
        EXPECT_TRUE(EditName(*element, "FLAGS.2")) << shownAs;
        EXPECT_EQ(element->Name, "FLAGS.2");
        EXPECT_TRUE(sink.Messages.empty()) << shownAs;
    }
}

// A new net name of the automatic shape (S5, S5.0), which the next tidy-up
// would clear or renumber, gets hint 597 at OK in the pin and the node
// dialog, in every language; the dialog stays open and the net keeps its
// name. The automatic name the net already has passes unchanged.
TEST_F(ElementNameDialogs, NetNamesOfTheAutomaticShapeGetAHintInThePinAndNodeDialogs)
{
    auto* gate = static_cast<TOGatter*>(CreateObjectByType(otGatter, 100, 100));
    auto* node = CreateObjectByType(otKnoten, 300, 100);
    RenumberCounter = 1;
    RenumberAll(RenumberCounter);
    node->Name = "S3.0";
    const std::pair<TOBauteil*, std::string> editors[] = {{gate->Inputs[0], gate->Name},
                                                          {node, "#" + std::to_string(node->Number)}};
    const char* const hints[] = {
        "Name in der Form eines automatischen Namens (S1, S1.0): das nächste Aufräumen löscht ihn oder nummeriert ihn neu, bitte einen anderen Namen wählen!",
        "name of the form of an automatic name (S1, S1.0): the next tidy-up clears or renumbers it, please choose another name!",
        "nome nella forma di un nome automatico (S1, S1.0): il prossimo riordino lo cancella o lo rinumera, sceglierne un altro!"};
    const int savedLanguage = Language;
    for (int language = 0; language < 3; ++language) {
        Language = language + 1; // German, English, Italian
        for (const auto& [element, shownAs] : editors)
            for (const char* net : {"S5.0", "S12.7"}) {
                sink.Messages.clear();
                const std::string before = element->Name;
                EXPECT_FALSE(EditName(*element, net)) << shownAs << " " << net;
                EXPECT_EQ(element->Name, before) << net;
                ASSERT_EQ(sink.Messages.size(), 1u) << shownAs << " " << net;
                EXPECT_EQ(sink.Messages[0].Text, shownAs + ": " + net + " " + hints[language]);
            }
    }
    Language = savedLanguage;
    sink.Messages.clear();
    EXPECT_TRUE(EditName(*node, "S3.0"));
    EXPECT_TRUE(EditName(*gate->Inputs[0], "SPEED.1"));
    EXPECT_EQ(gate->Inputs[0]->Name, "SPEED.1");
    EXPECT_TRUE(sink.Messages.empty()) << sink.Messages.front().Text;
}
