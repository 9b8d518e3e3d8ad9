// Every window and dialog in German and Italian: no standard button left with
// its English text, no access key taken twice in one menu or dialog, and a
// language switched at run time reaches the windows already open.

#include "MainFormFixture.h"
#include "BuildPaths.h"

#include "app/output/FehlerWindow.h"
#include "app/output/IncludeEditor.h"
#include "app/platform/QtLanguage.h"
#include "app/platform/QtMessageSink.h"
#include "app/sheet/SheetWindows.h"
#include "link/DCOMPort.h"
#include "link/DUDP.h"
#include "model/DFehler.h"
#include "model/Dialogs.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"
#include "model/ProjectHeaders.h"
#include "model/Settings.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTreeView>

#include <filesystem>
#include <fstream>
#include <functional>

#include <map>
#include <set>

namespace {

using LanguageWalk = TMainFormTest;

// The access key of a caption ("&&" is a plain "&"), or none.
QChar AccessKey(const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        if (caption[i + 1] != '&')
            return caption[i + 1].toLower();
        ++i;
    }
    return {};
}

QString Plain(QString caption) { return caption.remove('&').trimmed(); }

// The captions that give a key within window: buttons, group titles, tabs and
// labels that lead to a field.
QStringList KeyedCaptions(const QWidget& window)
{
    QStringList captions;
    const auto shown = [&](const QWidget* w) { return w->isVisibleTo(&window) || !window.isVisible(); };
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        if (shown(button) && !button->text().isEmpty())
            captions << button->text();
    for (const QGroupBox* group : window.findChildren<QGroupBox*>())
        if (shown(group))
            captions << group->title();
    for (const QLabel* label : window.findChildren<QLabel*>())
        if (shown(label) && label->buddy())
            captions << label->text();
    for (const QTabBar* tabs : window.findChildren<QTabBar*>())
        for (int i = 0; i < tabs->count(); ++i)
            captions << tabs->tabText(i);
    return captions;
}

// The access keys that more than one caption uses, as "key: caption, caption; ...".
std::string DuplicateKeys(const QStringList& captions)
{
    std::map<QChar, QStringList> byKey;
    for (const QString& caption : captions)
        if (const QChar key = AccessKey(caption); !key.isNull())
            byKey[key] << caption;
    QStringList duplicates;
    for (const auto& [key, users] : byKey)
        if (users.size() > 1)
            duplicates << QString(key) + ": " + users.join(", ");
    return duplicates.join("; ").toStdString();
}

// The access keys taken twice among the menu bar's titles or within one menu.
std::string MenuBarDuplicates(const QMenuBar& bar)
{
    QStringList titles;
    std::string duplicates;
    for (const QAction* menuAction : bar.actions()) {
        titles << menuAction->text();
        QStringList items;
        if (const QMenu* menu = menuAction->menu())
            for (const QAction* item : menu->actions())
                items << item->text();
        duplicates += DuplicateKeys(items);
    }
    return duplicates + DuplicateKeys(titles);
}

// The standard buttons' English words that the language writes otherwise.
std::set<QString> EnglishWords(int language)
{
    if (language == 2)
        return {};
    std::set<QString> words{"Cancel", "Yes", "Help", "Close", "Open", "Save", "Apply", "Discard",
                            "Abort", "Retry", "Ignore", "Reset", "Restore Defaults", "Print", "Choose"};
    if (language != 3) // Italian says "No" too
        words.insert("No");
    return words;
}

std::string EnglishButtons(const QWidget& window, int language)
{
    const std::set<QString> english = EnglishWords(language);
    QStringList found;
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        if (english.count(Plain(button->text())))
            found << button->text();
    return found.join(", ").toStdString();
}

void SaveArtefact(const QPixmap& picture, const char* name)
{
    const std::filesystem::path artefacts = std::filesystem::path(TOVIRA_BINARY_DIR) / "artefacts";
    std::filesystem::create_directories(artefacts);
    EXPECT_TRUE(picture.save(QString::fromStdString((artefacts / name).string())));
}

// Checks a dialog in language and closes it.
void CheckAndClose(QWidget* dialog, int language, const std::string& what)
{
    SCOPED_TRACE(what + " (" + dialog->windowTitle().toStdString() + ")");
    EXPECT_EQ(EnglishButtons(*dialog, language), "");
    // A picture of Qt's file dialog in German, to be looked at.
    // On a real X server the whole screen, with the window manager's frames.
    if (qobject_cast<QFileDialog*>(dialog) && language == 1) {
        const bool onX = QGuiApplication::platformName() == "xcb";
        if (onX) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            QTest::qWait(300); // the frame and the file list are drawn
        }
        SaveArtefact(onX ? dialog->screen()->grabWindow(0) : dialog->grab(), "file-dialog-de.png");
    }
    // Qt's own dialogs (files, printing) are Qt's: only their buttons are ours to check.
    if (!qobject_cast<QFileDialog*>(dialog) && !dialog->inherits("QAbstractPrintDialog"))
        EXPECT_EQ(DuplicateKeys(KeyedCaptions(*dialog)), "");
    qobject_cast<QDialog*>(dialog)->reject();
}

} // namespace

TEST_F(LanguageWalk, EveryWindowAndDialogSpeaksTheChosenLanguageWithUniqueAccessKeys)
{
    OpenExample();
    ShowFehlerWindow();
    OpenEditorWindow();
    int language = 0;
    // Opens the dialog that action shows and checks it; false when none came up.
    const auto walk = [&](const std::function<void()>& action, const std::string& what) {
        return WithDialog(action, [&](QWidget* dialog) { CheckAndClose(dialog, language, what); });
    };
    for (const int chosen : {1, 3, 2}) {
        language = chosen;
        SCOPED_TRACE("language " + std::to_string(language));
        // Switched at run time, as the environment dialog does.
        Language = language;
        form->SetLanguage();
        const char* const sheetCaptions[] = {"Funktions-Plan Seite 1", "Sheet Page 1", "Seleziona-Pagina 1"};
        EXPECT_EQ(SheetWindow(0)->windowTitle(), sheetCaptions[language - 1]);

        const char* const messageCaptions[] = {"Hinweise und Fehlermeldungen", "Hints and error-messages",
                                               "Avvertenze e Messaggi d'errore"};
        EXPECT_EQ(FehlerWindow->windowTitle(), messageCaptions[language - 1]);
        const char* const fileMenus[] = {"&Datei", "&File", "&File"};
        EXPECT_EQ(EditorWindow->MenuBar()->actions().front()->text(), fileMenus[language - 1]);
        EXPECT_EQ(MenuBarDuplicates(*form->menuBar()), "");
        EXPECT_EQ(MenuBarDuplicates(*EditorWindow->MenuBar()), "");

        // Every element type with a property dialog, as the sheet opens it.
        for (int type = 1; type <= otUNICOPY; ++type) {
            TOBauteil* element = CreateObjectByType(type, 2000, 2000);
            if (!element)
                continue;
            if (type != otMacro)
                walk([&] { DialogOpener()->EditElement(*element); }, "type " + std::to_string(type));
            DeleteObject(element);
        }

        const std::pair<const char*, void (TMainForm::*)()> actions[] = {
            {"AcNeu", &TMainForm::AcNeuExecute},           {"AcOpen", &TMainForm::AcOpenExecute},
            {"AcSaveAs", &TMainForm::AcSaveAsExecute},     {"AcMacOpen", &TMainForm::AcMacOpenExecute},
            {"AcPrint", &TMainForm::AcPrintExecute},       {"AcSearch", &TMainForm::AcSearchExecute},
            {"AcObjectOrder", &TMainForm::AcObjectOrderExecute}, {"AcOpenPage", &TMainForm::AcOpenPageExecute},
            {"AcMicro", &TMainForm::AcMicroExecute},       {"AcProject", &TMainForm::AcProjectExecute},
            {"AcEnvironment", &TMainForm::AcEnvironmentExecute}, {"AcColors", &TMainForm::AcColorsExecute},
            {"AcSimulation", &TMainForm::AcSimulationExecute}, {"AcAssembler", &TMainForm::AcAssemblerExecute},
            {"AcEditDevice", &TMainForm::AcEditDeviceExecute}, {"AcTools", &TMainForm::AcToolsExecute},
        };
        for (const auto& [name, execute] : actions)
            EXPECT_TRUE(walk([&, execute = execute] { (form.get()->*execute)(); }, name)) << name;

        // The question before a modified project is left.
        {
            TQtMessageSink boxes(form.get());
            EXPECT_TRUE(walk([] { ShowError(4, mkQuestion); }, "save question"));
        }
        SetMessageSink(sink.get());

        TCOMPort& link = *form->COMPort1();
        for (const bool udp : {false, true}) {
            std::unique_ptr<QDialog> dialog(udp ? static_cast<QDialog*>(new TDlgUDP(link))
                                                : static_cast<QDialog*>(new TDlgCOMPort(link)));
            EXPECT_EQ(EnglishButtons(*dialog, language), "");
            EXPECT_EQ(DuplicateKeys(KeyedCaptions(*dialog)), "");
        }
    }
}

TEST_F(LanguageWalk, TheProjectSettingsShowTheDatesInTheLanguage)
{
    ProjectSettings.Created = 46369.0; // 13 December 2026
    const std::pair<int, const char*> rows[] = {{1, "13.12.26"}, {2, "13/12/2026"}, {3, "13/12/26"}};
    for (const auto& [language, date] : rows) {
        Language = language;
        form->SetLanguage();
        QStringList fields;
        EXPECT_TRUE(WithDialog([&] { form->AcProjectExecute(); },
                               [&](QWidget* dialog) {
                                   for (const QLineEdit* field : dialog->findChildren<QLineEdit*>())
                                       fields << field->text();
                                   Cancel(dialog);
                               }));
        EXPECT_TRUE(fields.contains(date)) << language << ": " << fields.join(", ").toStdString();
    }
}

// The open dialog lists a file's size and date as the language writes them,
// not as the system's locale does ("128 bytes", "13 Dec 2026 19:53:19").
TEST_F(LanguageWalk, TheOpenDialogShowsSizesAndDatesInTheLanguage)
{
    const std::string file = folder.File("lamp.pic");
    std::ofstream(file, std::ios::binary) << std::string(128, 'x');
    const QDateTime modified = QFileInfo(QString::fromStdString(file)).lastModified();
    for (const int language : {1, 2, 3}) {
        SCOPED_TRACE(language);
        Language = language;
        form->SetLanguage();
        const QLocale locale = LanguageLocale(language);
        QString size, date;
        EXPECT_TRUE(WithDialog([&] { form->Action("AcOpen")->trigger(); },
                               [&](QWidget* dialog) {
                                   auto* view = dialog->findChild<QTreeView*>("treeView");
                                   ASSERT_NE(view, nullptr);
                                   QAbstractItemModel* model = view->model();
                                   QModelIndex row;
                                   QTest::qWaitFor([&] {
                                       const QModelIndexList found = model->match(
                                           model->index(0, 0, view->rootIndex()), Qt::DisplayRole, "lamp.pic", 1,
                                           Qt::MatchExactly);
                                       row = found.value(0);
                                       return row.isValid();
                                   });
                                   ASSERT_TRUE(row.isValid());
                                   size = model->index(row.row(), 1, row.parent()).data().toString();
                                   date = model->index(row.row(), 3, row.parent()).data().toString();
                                   Cancel(dialog);
                               }));
        EXPECT_EQ(size, locale.formattedDataSize(128));
        EXPECT_EQ(date, locale.toString(modified, QLocale::ShortFormat));
        if (language != 2)
            EXPECT_NE(date, QLocale::c().toString(modified, QLocale::ShortFormat));
    }
}
