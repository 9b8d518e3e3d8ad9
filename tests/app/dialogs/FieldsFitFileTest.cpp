// Every dialog field whose text goes into a file refuses, at OK, a character
// Windows-1252 cannot hold, naming the field and the character; the
// characters Windows-1252 has are stored as typed.

#include "app/FieldsFitFile.h"
#include "app/dialogs/DEditDevice.h"
#include "app/dialogs/ProjectDialog.h"
#include "blocks/logic/DData.h"
#include "blocks/logic/DKnoten.h"
#include "blocks/logic/DKomment.h"
#include "blocks/logic/OData.h"
#include "blocks/logic/OText.h"
#include "blocks/periph/DLCDText.h"
#include "blocks/periph/DUniCopy.h"
#include "blocks/periph/OLCDText.h"
#include "blocks/periph/OUniCopy.h"
#include "model/DeviceFile.h"
#include "model/ObjList.h"
#include "model/Paths.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "model/Settings.h"
#include "support/PlanFixture.h"
#include "support/ScopedDeviceFile.h"

#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

// Opens the field's dialog, types the text and confirms; result: the text the
// program then holds, or nothing when the dialog refused it.
using TEnter = std::function<std::optional<QString>(const QString&)>;

// One field whose text reaches a file: its English caption as the message names it, how to enter
// text through its dialog, and whether any storable text must come back unchanged.
struct TField {
    const char* Caption; // in English
    TEnter Enter;
    bool TakesAnyText;   // else names under rules of their own may refuse more
};

// OK as the button gives it, through the dialog's own accept.
std::optional<QString> Confirmed(QDialog& dialog, const std::function<std::string()>& held)
{
    dialog.accept();
    // A refused OK leaves the dialog without an Accepted result, which becomes nullopt. held is
    // read only after accept, so it sees what the dialog wrote back.
    if (dialog.result() != QDialog::Accepted)
        return std::nullopt;
    return QString::fromStdString(held());
}

class FieldsFitFileTest : public TPlanTest {
protected:
    void SetUp() override
    {
        TPlanTest::SetUp();
        // Captions in messages are compared in English, so every test runs with Language 2.
        Language = 2;
    }
    void TearDown() override
    {
        Language = 0;
        // The password case writes into the global ProjectSettings, so it is reset here for later
        // tests.
        ProjectSettings = TProjectSettings{};
        TPlanTest::TearDown();
    }

    // Each Enter builds its dialog anew on the fixture's plan, so one entry does not carry into
    // the next.
    std::vector<TField> Fields()
    {
        return {
            {"Password",
             [](const QString& text) {
                 TDlgProjekt dialog;
                 dialog.Password()->setText(text);
                 return Confirmed(dialog, [] { return ProjectSettings.Password; });
             },
             true},
            {"Comment",
             [](const QString& text) {
                 // Objects come from CreateObjectByType and are cast to the type the dialog edits.
                 // The lambda captures the pointer so the stored text can be read back after OK.
                 auto* comment = static_cast<TOText*>(CreateObjectByType(otText, 0, 0));
                 TDlgKommentar dialog(*comment);
                 dialog.Edit1->setText(text);
                 return Confirmed(dialog, [comment] { return comment->Text; });
             },
             true},
            {"Node-Info",
             [](const QString& text) {
                 TOKnoten* node = static_cast<TOKnoten*>(CreateObjectByType(otKnoten, 100, 100));
                 TDlgKnoten dialog(*node);
                 dialog.Edit1->setText(text);
                 return Confirmed(dialog, [node] { return node->Name; });
             },
             true},
            {"Text 1",
             [](const QString& text) {
                 auto* lcd = static_cast<TOLCDText*>(CreateObjectByType(otLCDText, 0, 0));
                 TDlgLCDText dialog(*lcd);
                 // The LCD text block has several line edits; only the first, captioned "Text 1",
                 // is checked.
                 dialog.TextEdits[0]->setText(text);
                 return Confirmed(dialog, [lcd] { return lcd->Texts[0]; });
             },
             true},
            {"Copy text",
             [](const QString& text) {
                 auto* copy = static_cast<TOUniCopy*>(CreateObjectByType(otUNICOPY, 0, 0));
                 TDlgUniCopy dialog(*copy);
                 dialog.Edit1->setText(text);
                 return Confirmed(dialog, [copy] { return copy->Text; });
             },
             true},
            {"Data info",
             [](const QString& text) {
                 // Only Name is read back, so the pointer CreateObjectByType returns is kept as is
                 // and cast just for the dialog.
                 auto* data = CreateObjectByType(otData, 0, 0);
                 TDlgData dialog(*static_cast<TOData*>(data));
                 dialog.Edit1->setText(text);
                 return Confirmed(dialog, [data] { return data->Name; });
             },
             false},
            {"Comment", // of a device in the device file
             [](const QString& text) -> std::optional<QString> {
                 TDlgEditDevice dialog;
                 dialog.Edit4->setText(text);
                 // This case has no OK step: Save writes straight to the device file, which is
                 // then reopened to see what it holds.
                 dialog.Save();
                 TDeviceFile file;
                 file.Open(DeviceIniPath);
                 const std::string stored = file.Read("PUMP_I2C", "COMMENT");
                 // "first" is the comment seeded by deviceFile_, so finding it unchanged means the
                 // save refused the text.
                 return stored == "first" ? std::nullopt : std::optional(QString::fromStdString(stored));
             },
             true},
            {"Name", // of a new device
             [](const QString& text) {
                 TDlgNewDevice dialog;
                 dialog.Edit1->setText(text);
                 // The name is read from the edit itself. Capturing dialog by reference works
                 // because Confirmed calls held before this lambda returns.
                 return Confirmed(dialog, [&dialog] { return dialog.Edit1->text().toStdString(); });
             },
             false},
        };
    }

    // A device file with one I2C device, PUMP_I2C, whose COMMENT starts as "first" for the device
    // comment case to compare against.
    TScopedDeviceFile deviceFile_{"[I2CDevices]\nCount=1\nDevice0=PUMP_I2C\n[PUMP_I2C]\nCC=1010\nCOMMENT=first\n"};
};

TEST_F(FieldsFitFileTest, ACharacterOutsideWindows1252IsRefusedNamingFieldAndCharacter)
{
    // Each text is paired with how the message must quote its first character outside
    // Windows-1252: the character in quotes, then its code point.
    const struct {
        const char* text;
        const char* named;
    } refused[] = {
        {"Насос включён", "\"Н\" (U+041D)"},
        {"ポンプ", "\"ポ\" (U+30DD)"},
        {"≤ 5 °C", "\"≤\" (U+2264)"},
        {"пароль", "\"п\" (U+043F)"},
    };
    for (const TField& field : Fields())
        for (const auto& row : refused) {
            SCOPED_TRACE(std::string(field.Caption) + " / " + row.text);
            // Messages are cleared for each pair, so the count below covers this one entry only.
            Sink.Messages.clear();
            EXPECT_EQ(field.Enter(QString::fromUtf8(row.text)), std::nullopt);
            EXPECT_EQ(Sink.Messages.size(), 1u);
            // Without the expected message there is nothing to search, so the pair is marked
            // failed and skipped.
            if (!Shown(UnstorableFieldMessage)) {
                ADD_FAILURE() << "no message 540";
                continue;
            }
            // The message must hold caption, colon and quoted character, e.g. "Password: \"п\"
            // (U+043F)".
            EXPECT_NE(Sink.Messages[0].Text.find(std::string(field.Caption) + ": " + row.named), std::string::npos)
                << Sink.Messages[0].Text;
        }
}

TEST_F(FieldsFitFileTest, CharactersOfWindows1252AreStoredAsTyped)
{
    for (const TField& field : Fields())
        for (const char* text : {"5 °C", "€ 12", "Zähler", "Œ‰ß"}) {
            SCOPED_TRACE(std::string(field.Caption) + " / " + text);
            Sink.Messages.clear();
            const std::optional<QString> held = field.Enter(QString::fromUtf8(text));
            EXPECT_FALSE(Shown(UnstorableFieldMessage));
            // Data info and the new device name follow naming rules of their own and may reject or
            // alter such text. Only fields that take any text must give it back unchanged.
            if (field.TakesAnyText) {
                EXPECT_EQ(held, QString::fromUtf8(text));
            }
        }
}

// However a dialog lays out its fields, the message names the one at fault
// by what the user reads beside it.
TEST_F(FieldsFitFileTest, TheMessageNamesTheFieldByItsCaption)
{
    QDialog dialog;
    dialog.setWindowTitle("Block info");
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    auto* formField = new QLineEdit;
    // The expected caption is this label with the "&" mnemonic and the trailing colon dropped.
    form->addRow("&Comment:", formField);
    layout->addLayout(form);
    // A label standing alone names the field in the layout that follows it.
    layout->addWidget(new QLabel("Description"));
    auto* rowField = new QLineEdit;
    auto* row = new QHBoxLayout;
    row->addWidget(rowField);
    layout->addLayout(row);
    auto* grid = new QGridLayout;
    auto* gridField = new QPlainTextEdit;
    // In a grid, the label to the left in the same row names the field.
    grid->addWidget(new QLabel("Commands"), 0, 0);
    grid->addWidget(gridField, 0, 1);
    layout->addLayout(grid);
    // A field inside a group box is named by the group title.
    auto* group = new QGroupBox("Password");
    auto* groupField = new QLineEdit(group);
    (new QVBoxLayout(group))->addWidget(groupField);
    layout->addWidget(group);
    auto* table = new QTableWidget(2, 2);
    // A table cell is named by its column header, so the cell at row 1, column 1 is "Source".
    table->setHorizontalHeaderLabels({"Target", "Source"});
    table->setItem(1, 1, new QTableWidgetItem);
    layout->addWidget(table);
    // The list item and the plain line edit below have no caption near them, so both are named by
    // the window title.
    auto* list = new QListWidget;
    list->addItem("RB0");
    layout->addWidget(list);
    auto* untitled = new QLineEdit;
    layout->addWidget(untitled);
    auto* named = new QLineEdit;
    // An accessible name is taken as the caption.
    named->setAccessibleName("Text 2");
    layout->addWidget(named);
    // Its Cyrillic text does not fit Windows-1252, yet as a read-only field it must never be
    // reported; the first check of every pass relies on that.
    auto* readOnly = new QLineEdit("Насос");
    readOnly->setReadOnly(true);
    layout->addWidget(readOnly);

    const std::vector<std::pair<std::function<void(const QString&)>, std::string>> fields = {
        {[&](const QString& text) { formField->setText(text); }, "Comment"},
        {[&](const QString& text) { rowField->setText(text); }, "Description"},
        {[&](const QString& text) { gridField->setPlainText(text); }, "Commands"},
        {[&](const QString& text) { groupField->setText(text); }, "Password"},
        {[&](const QString& text) { table->item(1, 1)->setText(text); }, "Source"},
        {[&](const QString& text) { list->item(0)->setText(text); }, "Block info"},
        {[&](const QString& text) { untitled->setText(text); }, "Block info"},
        {[&](const QString& text) { named->setText(text); }, "Text 2"},
    };
    for (const auto& [put, caption] : fields) {
        SCOPED_TRACE(caption);
        Sink.Messages.clear();
        EXPECT_TRUE(FieldsFitFile(dialog)) << "the read-only field is not the user's";
        // "ä" fits Windows-1252 and "≤" does not, so only "≤" may be named.
        put("ä ≤ x");
        EXPECT_FALSE(FieldsFitFile(dialog));
        // ASSERT ends the test here, since the message index below needs exactly one message.
        ASSERT_EQ(Sink.Messages.size(), 1u);
        EXPECT_NE(Sink.Messages[0].Text.find(caption + ": \"≤\" (U+2264)"), std::string::npos) << Sink.Messages[0].Text;
        // Leaves a text that fits, so the next pass's first check, that the whole dialog passes,
        // still holds.
        put("ä");
    }
}

} // namespace
