// The processor settings dialog over the device database of this build: the
// configuration lists of each core, what OK, Cancel and "Default" leave in the
// project, the refusals, and sources built from the chosen settings.

#include "app/dialogs/ProcessorDialog.h"

#include "app/dialogs/PicInfoDialog.h"
#include "codegen/CompileDriver.h"
#include "codegen/GEN.h"
#include "model/DeviceConfig.h"
#include "model/MessageCatalogue.h"
#include "model/ObjList.h"
#include "model/PicDevice.h"
#include "model/PlanGlobals.h"
#include "model/ProjectFile.h"
#include "model/Settings.h"
#include "model/Utils.h"
#include "support/FileText.h"
#include "support/PicDatFile.h"
#include "support/PicSim.h"
#include "support/RecordingSink.h"
#include "support/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QTest>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

namespace fs = std::filesystem;

namespace {

// 12-bit, 14-bit, enhanced 14-bit, PIC18, and a PIC18 with a PLL in its configuration.
const char* const devices[] = {"PIC12F509", "PIC16F887", "PIC16F1825", "PIC18F4520", "PIC18F45K22"};

// The options of a group as the database lists them.
std::vector<const TDeviceOption*> GroupOptions(int group)
{
    // Keeps the database order of the group's "CF" options, so index i here is meant to be item i
    // of the group's list; the list tests rely on that match.
    std::vector<const TDeviceOption*> options;
    for (const TDeviceOption& option : DeviceOptions)
        if (option.Group == group && option.Key.starts_with("CF"))
            options.push_back(&option);
    return options;
}

// Computes the default a word should get after Default or a device change. It starts from 0xFFFF,
// lets a "CD0" entry replace that for every word, and then lets the word's own "CD<n>" entry
// replace it again. With CD0 = 0x3FFF and CD3 = 0x0F, word 3 gives 0x0F and word 4 gives 0x3FFF;
// with neither entry present the result stays 0xFFFF.
uint16_t CdValue(int word)
{
    uint16_t value = 0xFFFF;
    for (const TDeviceOption& option : DeviceOptions)
        if (option.Key == "CD0")
            value = option.Value;
    // This second pass runs after the CD0 pass, so a word's own entry always wins over the shared
    // one.
    for (const TDeviceOption& option : DeviceOptions)
        if (option.Key == "CD" + std::to_string(word))
            value = option.Value;
    return value;
}

// Runs each test once for each device of the list above, with the generated device database
// switched to that device for the test's lifetime.
class ProcessorDialog : public ::testing::TestWithParam<const char*> {
protected:
    // The base and members are built before this body runs, so picDat has already switched the
    // database when the device is loaded and its default words are set. The 4 MHz clock and the
    // project file in the temporary folder give every test the same starting point.
    ProcessorDialog() : picDat(GeneratedPicDatPath(), GetParam())
    {
        LoadProjectDevice();
        SetDefaultConfigWords();
        ProjectSettings.OscFrequency = 4000000;
        ProjectFileName = folder.File("plan.pic");
        ProjectUnchanged = 1;
    }
    // Clears the file name and the changed flag, so the next test does not start with this test's
    // project state.
    ~ProcessorDialog() override
    {
        ProjectFileName.clear();
        ProjectUnchanged = 1;
    }

    // A list's "tag" property packs two numbers: the low 16 bits hold the option group and the
    // high 16 bits hold the configuration word. A tag of 0x00020005 gives group 5 and word 2.
    static int Group(const QComboBox* list) { return list->property("tag").toInt() & 0xFFFF; }
    static int Word(const QComboBox* list) { return list->property("tag").toInt() >> 16; }

    TTempDir folder;
    TScopedPicDat picDat;
    TRecordingSink sink;
};

} // namespace

TEST_P(ProcessorDialog, ListsHoldTheDeviceOptionsAndShowTheCurrentWords)
{
    ASSERT_EQ(PicDevice.Name, GetParam());
    TDlgPIC dialog;
    ASSERT_FALSE(dialog.ConfigLists().empty());
    // One list is expected for each distinct group among the "CF" keys, and for no other group.
    std::set<int> groups;
    for (const TDeviceOption& option : DeviceOptions)
        if (option.Key.starts_with("CF"))
            groups.insert(option.Group);
    EXPECT_EQ(dialog.ConfigLists().size(), groups.size());
    for (const QComboBox* list : dialog.ConfigLists()) {
        const auto options = GroupOptions(Group(list));
        // Item count and item texts must match the group's options one to one and in the same
        // order.
        ASSERT_EQ(list->count(), static_cast<int>(options.size())) << options[0]->GroupTitle;
        for (int i = 0; i < list->count(); ++i)
            EXPECT_EQ(list->itemText(i).toStdString(), options[static_cast<size_t>(i)]->OptionText);
        // The word a list edits is derived from the key of the group's first option.
        EXPECT_EQ(Word(list), ConfigWordOfKey(options[0]->Key)) << options[0]->Key;
        // The default words select one of the group's options.
        const uint16_t mask = options[0]->Mask;
        ASSERT_LT(list->currentIndex(), list->count()) << options[0]->GroupTitle;
        EXPECT_EQ(GetConfigWord(Word(list)) & mask, options[static_cast<size_t>(list->currentIndex())]->Value & mask);
    }
}

TEST_P(ProcessorDialog, ChoosingAnOptionChangesExactlyItsBits)
{
    const std::array<uint16_t, 14> defaults = ProjectSettings.ConfigWords;
    // The count comes from a throwaway dialog. Each pass below then opens a fresh dialog and takes
    // list k, which assumes every dialog builds its lists in the same order.
    const size_t listCount = TDlgPIC().ConfigLists().size();
    for (size_t k = 0; k < listCount; ++k) {
        // Each pass starts again from the defaults, so bits that an earlier pass accepted do not
        // show up as changes here.
        ProjectSettings.ConfigWords = defaults;
        TDlgPIC dialog;
        QComboBox* list = dialog.ConfigLists()[k];
        // A list with a single item offers no other choice, so it is skipped.
        if (list->count() < 2)
            continue;
        const int chosen = list->currentIndex() == 0 ? list->count() - 1 : 0;
        list->setCurrentIndex(chosen);
        dialog.accept();
        const TDeviceOption& option = *GroupOptions(Group(list))[static_cast<size_t>(chosen)];
        for (int word = 1; word <= 14; ++word) {
            // XOR against the defaults leaves exactly the flipped bits. Only the chosen option's
            // mask in its own word may be set; any other flipped bit, in any of the 14 words,
            // fails the check.
            const uint16_t changed = ProjectSettings.ConfigWords[static_cast<size_t>(word - 1)] ^ defaults[static_cast<size_t>(word - 1)];
            const uint16_t allowed = word == Word(list) ? option.Mask : 0;
            EXPECT_EQ(changed & ~allowed, 0) << option.GroupTitle << " word " << word;
        }
        EXPECT_EQ(GetConfigWord(Word(list)) & option.Mask, option.Value & option.Mask) << option.OptionText;
    }
}

TEST_P(ProcessorDialog, DefaultSetsTheWordsOfTheDevice)
{
    // All words are zeroed and the clock is set to "12", so Default has to overwrite both for the
    // checks to pass.
    ProjectSettings.ConfigWords.fill(0x0000);
    TDlgPIC dialog;
    dialog.Fosc()->setText("12");
    dialog.DefaultButton()->click();
    for (int word = 1; word <= 14; ++word)
        EXPECT_EQ(ProjectSettings.ConfigWords[static_cast<size_t>(word - 1)], CdValue(word)) << word;
    EXPECT_EQ(dialog.Fosc()->text().toStdString(), InsertThousandsSep("4000000"));
}

TEST_P(ProcessorDialog, CancelRestoresDeviceWordsAndHeaders)
{
    ProjectSettings.ConfigWords[0] = 0x0123;
    ProjectInfo.CcpPins[1] = "RB.3";
    ProjectInfo.InternalOscValue = 2;
    // The whole settings struct is copied before the dialog opens, so the checks after Cancel
    // compare with what the project held.
    const TProjectSettings settings = ProjectSettings;
    {
        TDlgPIC dialog;
        // Picks a device different from the parameter, so the device name really changes while the
        // dialog is open; the next assert confirms it.
        dialog.Device()->setCurrentText(GetParam() == std::string("PIC16F887") ? "PIC18F4520" : "PIC16F887");
        ASSERT_NE(ProjectSettings.DeviceName, settings.DeviceName);
        // A clock typed but then cancelled must not reach OscFrequency either.
        dialog.Fosc()->setText("20.000.000");
        dialog.reject();
    }
    EXPECT_EQ(ProjectSettings.DeviceName, settings.DeviceName);
    EXPECT_EQ(ProjectSettings.ConfigWords, settings.ConfigWords);
    EXPECT_EQ(ProjectSettings.OscFrequency, settings.OscFrequency);
    EXPECT_EQ(ProjectInfo.CcpPins[1], "RB.3");
    EXPECT_EQ(ProjectInfo.InternalOscValue, 2u);
    EXPECT_EQ(ProjectUnchanged, 1);
}

TEST_P(ProcessorDialog, DeviceChangeSetsTheNewDevicesDefaultsAndDeletesTheMplabFilesOnOk)
{
    // The other device is always different from the parameter.
    const std::string other = GetParam() == std::string("PIC18F4520") ? "PIC16F887" : "PIC18F4520";
    fs::create_directories(folder.File("nbproject"));
    const std::vector<std::string> sideFiles = {folder.File("plan.mcp"), folder.File("plan.mcw"),
                                                folder.File("nbproject/configurations.xml"),
                                                folder.File("nbproject/project.xml")};
    // These four files carry the project's base name "plan". other.mcp belongs to another name and
    // must survive OK.
    for (const std::string& file : sideFiles)
        std::ofstream(file) << "old device";
    std::ofstream(folder.File("other.mcp")) << "another project's";

    TDlgPIC dialog;
    dialog.Device()->setCurrentText(QString::fromStdString(other));
    EXPECT_EQ(PicDevice.Name, other);
    // While the dialog is still open, the words already hold the new device's defaults.
    for (int word = 1; word <= 14; ++word)
        EXPECT_EQ(GetConfigWord(word), CdValue(word)) << word;
    for (const std::string& file : sideFiles)
        EXPECT_TRUE(fs::exists(file)) << "nothing is deleted before OK: " << file;
    dialog.accept();
    EXPECT_EQ(ProjectSettings.DeviceName, other);
    // A changed device on OK marks the project as changed.
    EXPECT_EQ(ProjectUnchanged, 0);
    for (const std::string& file : sideFiles)
        EXPECT_FALSE(fs::exists(file)) << file;
    EXPECT_TRUE(fs::exists(folder.File("other.mcp")));
}

// The device name becomes the suffix of each instantiated test's name.
INSTANTIATE_TEST_SUITE_P(Cores, ProcessorDialog, ::testing::ValuesIn(devices),
                         [](const auto& info) { return std::string(info.param); });

namespace {

// Fixture for the tests bound to one device. picDat is a member, so it has switched the database
// before the constructor body loads the device.
class ProcessorDialogOn887 : public ::testing::Test {
protected:
    ProcessorDialogOn887() { LoadProjectDevice(); SetDefaultConfigWords(); }
    ~ProcessorDialogOn887() override { ProjectUnchanged = 1; }

    TTempDir folder;
    TScopedPicDat picDat{GeneratedPicDatPath(), "PIC16F887"};
    TRecordingSink sink;
};

} // namespace

// Each refusal names its message, keeps the dialog open and writes nothing,
// also when the clock is no frequency as well.
TEST_F(ProcessorDialogOn887, RefusedFieldsKeepTheDialogOpenAndTheProjectUntouched)
{
    struct TRow {
        const char* Fosc;
        const char* Start;
        const char* End;
        int Message;
    };
    // The two rows whose end lies below the start expect 332; the other rows expect 331. The "abc"
    // row checks that a bad clock together with a bad address still yields only one message.
    const TRow rows[] = {
        {"4000000", "$200", "$210", 331}, {"4000000", "$070", "$FFF", 331}, {"abc", "x", "$07F", 331},
        {"4000000", "$07F", "$070", 332}, {"4000000", "$070", "$000", 332},
    };
    // A known first word lets the final comparison catch any refused OK that still wrote its
    // words.
    ProjectSettings.ConfigWords[0] = 0x2FF4;
    const TProjectSettings before = ProjectSettings;
    for (const TRow& row : rows) {
        sink.Messages.clear();
        TDlgPIC dialog;
        QComboBox* first = dialog.ConfigLists()[0];
        // The first list is flipped to another item, so words written despite a refusal would
        // differ from before.
        first->setCurrentIndex(first->currentIndex() == 0 ? 1 : 0);
        dialog.Fosc()->setText(row.Fosc);
        dialog.RamStart()->setText(row.Start);
        dialog.RamEnd()->setText(row.End);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << row.Fosc << " " << row.Start << " " << row.End;
        // Exactly one message per refusal, whatever else in the row is wrong.
        ASSERT_EQ(sink.Messages.size(), 1u) << row.Fosc << " " << row.Start;
        EXPECT_EQ(sink.Messages[0].Text, MessageText(row.Message));
    }
    EXPECT_EQ(ProjectSettings.ConfigWords, before.ConfigWords);
    EXPECT_EQ(ProjectSettings.OscFrequency, before.OscFrequency);
    EXPECT_EQ(ProjectSettings.UserRamStart, before.UserRamStart);
}

// A clock typed that is no frequency above 99 Hz becomes 4 MHz with message
// 11, and OK still takes the other settings and closes the dialog.
TEST_F(ProcessorDialogOn887, AClockThatIsNoFrequencyBecomesFourMegahertzAndOkStillCloses)
{
    for (const char* typed : {"abc", "99", ""}) {
        SCOPED_TRACE(typed);
        // The clock starts at 20 MHz, so a 4 MHz result can only come from the fallback. Pull-ups
        // start off, so their change proves that OK still took the other settings.
        ProjectSettings.OscFrequency = 20000000;
        ProjectSettings.PortBPullUps = 0;
        sink.Messages.clear();
        TDlgPIC dialog;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // A real mouse press near the left edge at half height toggles the check box the way a
        // user would, rather than through setChecked.
        QTest::mouseClick(dialog.PullUps(), Qt::LeftButton, {}, QPoint(5, dialog.PullUps()->height() / 2));
        dialog.Fosc()->selectAll();
        QTest::keyClick(dialog.Fosc(), Qt::Key_Delete);
        QTest::keyClicks(dialog.Fosc(), typed);
        // OK is pressed through the button box with the mouse, which covers the path a user takes.
        QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(ProjectSettings.OscFrequency, 4000000u);
        EXPECT_EQ(ProjectSettings.PortBPullUps, 1);
        ASSERT_EQ(sink.Messages.size(), 1u);
        EXPECT_EQ(sink.Messages[0].Kind, mkError);
        // The heading carries the error kind's heading followed by the number 11.
        EXPECT_EQ(sink.Messages[0].Heading, MessageHeading(mkError) + " 11");
        EXPECT_EQ(sink.Messages[0].Text, MessageText(FoscMessage));
    }
}

// The clock is shown and typed with the language's thousands separator.
TEST_F(ProcessorDialogOn887, TheClockIsWrittenWithTheLanguagesThousandsSeparator)
{
    // The global language is saved here and restored after the loop, so later tests see the old
    // value.
    const int before = Language;
    const struct {
        int Language;
        const char* Shown;
        const char* Typed;
    } rows[] = {{1, "20.000.000", "8.000.000"}, {2, "20,000,000", "8,000,000"}, {3, "20.000.000", "8.000.000"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Language);
        Language = row.Language;
        ProjectSettings.OscFrequency = 20000000;
        sink.Messages.clear();
        TDlgPIC dialog;
        EXPECT_EQ(dialog.Fosc()->text().toStdString(), row.Shown);
        dialog.Fosc()->selectAll();
        QTest::keyClick(dialog.Fosc(), Qt::Key_Delete);
        QTest::keyClicks(dialog.Fosc(), row.Typed);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(ProjectSettings.OscFrequency, 8000000u);
        EXPECT_TRUE(sink.Messages.empty());
    }
    Language = before;
}

// Return in the device list takes the device typed there (in any case) and
// leaves the dialog open; no device the name passes while it is typed is
// loaded, and a name the list lacks changes nothing. Return elsewhere is OK.
TEST_F(ProcessorDialogOn887, ReturnInTheDeviceListChoosesTheTypedDeviceAndKeepsTheDialogOpen)
{
    TDlgPIC dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QComboBox* list = dialog.Device();
    struct TRow {
        const char* Typed;
        const char* Chosen;
    };
    // Lowercase typing still finds the device. The unknown name leaves the device chosen in the
    // previous row, so its expected result is PIC16F1825.
    for (const TRow& row : {TRow{"pic16f1825", "PIC16F1825"}, TRow{"PIC99X1", "PIC16F1825"}, TRow{"PIC18F4520", "PIC18F4520"}}) {
        const std::string before = PicDevice.Name;
        list->setFocus();
        list->lineEdit()->selectAll();
        QTest::keyClick(list, Qt::Key_Delete);
        QTest::keyClicks(list, row.Typed);
        // Typing alone loads nothing, even when a prefix such as "pic16f1" matches other devices.
        EXPECT_EQ(PicDevice.Name, before) << row.Typed;
        QTest::keyClick(list, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible()) << row.Typed;
        EXPECT_EQ(PicDevice.Name, row.Chosen) << row.Typed;
        // Moving the focus away afterwards must leave the chosen name in the box.
        dialog.Fosc()->setFocus();
        EXPECT_EQ(list->currentText().toStdString(), row.Chosen) << row.Typed;
    }
    // Return in the clock field acts as OK and closes the dialog.
    QTest::keyClick(dialog.Fosc(), Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(ProjectSettings.DeviceName, "PIC18F4520");
}

// Uses its own setup instead of a fixture, because it needs the 12F509, which has a calibration
// field.
TEST(ProcessorDialogCalibration, OnlyHexadecimalDigitsAreTaken)
{
    TTempDir folder;
    TScopedPicDat picDat(GeneratedPicDatPath(), "PIC12F509");
    TRecordingSink sink;
    LoadProjectDevice();
    ASSERT_TRUE(PicDevice.HasOscCal);
    {
        TDlgPIC dialog;
        EXPECT_TRUE(dialog.Calibration()->isEnabled());
        // Two non-hex letters are refused with the calibration message, and the dialog stays open
        // for a second try.
        dialog.Calibration()->setText("XZ");
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        ASSERT_EQ(sink.Messages.size(), 1u);
        EXPECT_EQ(sink.Messages[0].Text, MessageText(CalibrationMessage));
        // Lowercase hex is taken, so "a6" is stored as 0xA6.
        dialog.Calibration()->setText("a6");
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(ProjectSettings.OscCalibration, 0xA6);
    // No fixture resets the flag here, so the test resets it itself.
    ProjectUnchanged = 1;
}

TEST_F(ProcessorDialogOn887, OkWritesTheFieldsAndAStartOfZeroClearsTheEnd)
{
    TDlgPIC dialog;
    dialog.Fosc()->setText(QString::fromStdString(InsertThousandsSep("20000000")));
    dialog.PullUps()->setChecked(true);
    // A start of $000 clears the stored end to 0, even though $07F is typed into the end field.
    dialog.RamStart()->setText("$000");
    dialog.RamEnd()->setText("$07F");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(ProjectSettings.OscFrequency, 20000000u);
    EXPECT_EQ(ProjectSettings.PortBPullUps, 1);
    EXPECT_EQ(ProjectSettings.UserRamEnd, 0);

    TDlgPIC second;
    // The start is shown again with three digits, while a two-digit end such as "$7F" is still
    // read as 0x7F.
    EXPECT_EQ(second.RamStart()->text(), "$000");
    second.RamStart()->setText("$070");
    second.RamEnd()->setText("$7F");
    second.accept();
    EXPECT_EQ(ProjectSettings.UserRamStart, 0x70);
    EXPECT_EQ(ProjectSettings.UserRamEnd, 0x7F);
}

// The data sheet opens from the dialog, paints itself and scrolls over its length.
TEST_F(ProcessorDialogOn887, PicInfoShowsTheSheetAndTheReservedAddressIsNamed)
{
    TDlgPIC dialog;
    EXPECT_EQ(dialog.ReservedAddress()->text(), "") << "the 16F887 saves W in its common RAM";
    // Without RAM common to all banks the last byte of bank 0 is kept for W.
    dialog.Device()->setCurrentText("PIC16F73");
    EXPECT_EQ(dialog.ReservedAddress()->text(), "$07F");
    dialog.Device()->setCurrentText("PIC16F887");
    bool shown = false;
    // The zero-delay timer fires inside the info sheet's modal loop that the click starts. If no
    // sheet is active the lambda returns and shown stays false, so the check after the click fails
    // instead of hanging. Repainting first lets the view lay out its content before the scroll bar
    // is read.
    QTimer::singleShot(0, [&] {
        auto* sheet = qobject_cast<TDlgPicInfo*>(QApplication::activeModalWidget());
        if (!sheet)
            return;
        shown = true;
        QApplication::processEvents();
        sheet->View()->viewport()->repaint();
        QScrollBar* bar = sheet->View()->verticalScrollBar();
        EXPECT_GT(bar->maximum(), 0);
        EXPECT_EQ(bar->singleStep(), 16);
        sheet->close();
    });
    dialog.InfoButton()->click();
    EXPECT_TRUE(shown);
}

TEST_F(ProcessorDialogOn887, PresetsAndInternalOscillatorItemsFillTheClockField)
{
    TDlgPIC dialog;
    // Preset button 6 fills in 20 MHz.
    dialog.Presets()->button(6)->click();
    EXPECT_EQ(dialog.Fosc()->text().toStdString(), InsertThousandsSep("20000000"));
    QButtonGroup* osc = dialog.InternalOsc();
    ASSERT_EQ(osc->buttons().size(), 8);
    // The 31 kHz item is found by its text, since only its label is known here.
    for (QAbstractButton* item : osc->buttons())
        if (item->text() == "31 kHz")
            item->click();
    EXPECT_EQ(dialog.Fosc()->text().toStdString(), InsertThousandsSep("31000"));
    osc->button(7)->click();
    EXPECT_EQ(osc->button(7)->text(), "8 MHz");
    EXPECT_EQ(dialog.Fosc()->text().toStdString(), InsertThousandsSep("8000000"));
    // The same grid pointer is read again after the device change below, so the test expects the
    // box to keep its layout and only rearrange its columns.
    auto* grid = static_cast<QGridLayout*>(dialog.InternalOscBox()->layout());
    EXPECT_EQ(grid->columnCount(), 1);

    // The enhanced core offers 16 frequencies: two columns.
    dialog.Device()->setCurrentText("PIC16F1825");
    ASSERT_GT(dialog.InternalOsc()->buttons().size(), 8);
    EXPECT_EQ(grid->columnCount(), 2);
}

// The 16F1825 reaches several frequencies from two oscillators: each is
// offered once, under the register value the project stored when it is one
// of them, else the first.
TEST_F(ProcessorDialogOn887, InternalOscillatorListShowsEachFrequencyOnce)
{
    // Each stored register value must come back checked in the list and still be stored after OK.
    for (const uint32_t stored : {0u, 3u, 8u}) {
        // Only the project's device name is set here; the fixture database was built for the 887.
        ProjectSettings.DeviceName = "PIC16F1825";
        ProjectInfo.InternalOscValue = stored;
        TDlgPIC dialog;
        std::vector<std::string> items;
        for (const TDeviceOption& option : DeviceOptions)
            if (option.Key == "IOSC")
                items.push_back(option.OptionText);
        ASSERT_EQ(items.size(), 16u);
        std::set<std::string> texts;
        for (QAbstractButton* button : dialog.InternalOsc()->buttons()) {
            const int id = dialog.InternalOsc()->id(button);
            // A button's id indexes the IOSC options in database order, so its text must equal the
            // option at that index.
            EXPECT_EQ(button->text().toStdString(), items[static_cast<size_t>(id)]);
            EXPECT_TRUE(texts.insert(button->text().toStdString()).second) << button->text().toStdString() << " twice";
        }
        // The texts repeat none and together cover every option text, so duplicate frequencies
        // among the 16 options collapse into one button.
        EXPECT_EQ(texts, std::set<std::string>(items.begin(), items.end()));
        ASSERT_NE(dialog.InternalOsc()->checkedButton(), nullptr) << stored;
        EXPECT_EQ(dialog.InternalOsc()->checkedId(), static_cast<int>(stored));
        dialog.accept();
        EXPECT_EQ(ProjectInfo.InternalOscValue, stored);
    }
}

TEST(InternalOscFrequency, ReadsNumberAndUnit)
{
    // A number, one space and a unit read case-insensitively: "31.25 kHz" gives 31 250 Hz and "1
    // ghz" gives 10^9 Hz. Without the space, or with a bare "Hz", the result is nullopt.
    EXPECT_EQ(InternalOscFrequency("31.25 kHz"), 31250u);
    EXPECT_EQ(InternalOscFrequency("16 MHz"), 16000000u);
    EXPECT_EQ(InternalOscFrequency("1 ghz"), 1000000000u);
    EXPECT_EQ(InternalOscFrequency("8MHz"), std::nullopt);
    EXPECT_EQ(InternalOscFrequency("8 Hz"), std::nullopt);
}
