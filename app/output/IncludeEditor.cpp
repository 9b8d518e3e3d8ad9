/*
 * Implements the include-file editor, a single child window held in the global EditorWindow and
 * created by OpenEditorWindow. Its menu items are built from the editorItems table, found again by
 * object name through Item, and given their texts by SetLanguage. Each action that would drop the
 * text (new, open, build, close) first calls StoreChanged. StoreChanged asks about unsaved changes
 * and reports whether the document is now unmodified. Files are read and written as Windows-1252.
 * While the editor's frame is the active child window, main-window shortcuts that clash with the
 * editor's keys are removed, and they are restored when another window becomes active or the
 * editor is destroyed.
 */
#include "app/output/IncludeEditor.h"

#include "app/ChildWindowHost.h"
#include "app/ChildWindows.h"
#include "app/DialogSupport.h"
#include "app/mainwindow/FormPositions.h"
#include "app/platform/LanguageFileModel.h"
#include "model/Cp1252.h"
#include "model/DFehler.h"
#include "model/FileErrors.h"
#include "model/ProjectHeaders.h"
#include "model/RecordStream.h"
#include "model/Settings.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include <filesystem>

TEditorWindow* EditorWindow = nullptr;

namespace {

constexpr int StoreQuestionMessage = 35;
// Extra scroll that ShowLine adds after the line is in view, so the lines after it show as well.
constexpr int LinesBelowErrorLine = 5;
// Tab stops at these multiples of the environment's character width.
constexpr int TabStopColumns[] = {15, 40, 60};

constexpr TCaption fileFilter{"Alle Dateien(*.*);;Include(*.inc)", "All files(*.*);;Include(*.inc)", "All files(*.*);;Include(*.inc)"};
constexpr TCaption fileMenuCaption{"&Datei", "&File", "&File"};
constexpr TCaption editMenuCaption{"&Bearbeiten", "&Edit", "&Modifica"};

enum TEditorMenu { emFile, emEdit };

// One menu entry: an object name, the menu it goes into, whether a separator precedes it, the
// shortcut text (empty for none) and a caption in each language.
struct TEditorItem {
    const char* Name;
    TEditorMenu Menu;
    bool SeparatorBefore;
    const char* Shortcut;
    TCaption Caption;
};

// The order here is the menu order. CreateMenus and SetLanguage look actions up by these names, so
// a renamed entry must also be renamed in the connects.
constexpr TEditorItem editorItems[] = {
    {"EdNew", emFile, false, "Ctrl+N", {"&Neu", "&New", "&Nuovo"}},
    {"EdOpen", emFile, false, "Ctrl+O", {"Ö&ffnen...", "&Open...", "&Apri"}},
    {"EdSave", emFile, false, "Ctrl+S", {"&Speichern", "&Save", "&Salva"}},
    {"EdSaveAs", emFile, false, "", {"Speichern &unter...", "Save as...", "Salva con nome,,,"}},
    {"EdBuild", emFile, true, "F10", {"Build...", "Build...", "Build..."}},
    {"EdClose", emFile, true, "Ctrl+F4", {"Schließen", "Close", "&Chiudi"}},
    {"EdUndo", emEdit, false, "Ctrl+Z", {"&Rückgängig", "&Undo", "A&nnulla"}},
    {"EdCut", emEdit, true, "Ctrl+X", {"&Ausschneiden", "&Cut", "&Taglia"}},
    {"EdCopy", emEdit, false, "Ctrl+C", {"&Kopieren", "C&opy", "C&opia"}},
    {"EdPaste", emEdit, false, "Ctrl+V", {"&Einfügen", "&Paste", "&Incolla"}},
};

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

// True when owner is object itself or one of its ancestors.
bool IsOwnedBy(const QObject* object, const QObject* owner)
{
    for (; object; object = object->parent())
        if (object == owner)
            return true;
    return false;
}

// The file dialogs: "inc" files chosen by default.
QString ChooseFile(QWidget* parent, QFileDialog::AcceptMode mode, const QString& start)
{
    QFileDialog dialog(parent, QString(), start, Text(fileFilter));
    ShowFileDetailsInLanguage(dialog);
    dialog.setAcceptMode(mode);
    dialog.setDefaultSuffix("inc");
    // Item 1 of the split filter is the Include entry, so *.inc is preselected.
    dialog.selectNameFilter(Text(fileFilter).split(";;").value(1));
    if (mode == QFileDialog::AcceptOpen)
        dialog.setFileMode(QFileDialog::ExistingFile);
    // Cancel, or no file selected, gives an empty string, which callers take as no file.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace

TEditorWindow::TEditorWindow(QWidget* parent)
    : QWidget(parent), RichEdit1(new QPlainTextEdit(this)), menuBar_(new QMenuBar(this))
{
    setObjectName("EditorWindow");
    RichEdit1->setObjectName("RichEdit1");
    RichEdit1->setLineWrapMode(QPlainTextEdit::NoWrap);
    RichEdit1->setTabChangesFocus(false);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setFont(TextWindowFont());
    // Tab stops in pixels; e.g. with a character width of 8, columns 15, 40 and 60 give 120, 320
    // and 480.
    QTextOption option = RichEdit1->document()->defaultTextOption();
    QList<qreal> tabs;
    for (int column : TabStopColumns)
        tabs.append(column * EnvSettings.FontCharWidth);
    option.setTabArray(tabs);
    RichEdit1->document()->setDefaultTextOption(option);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(menuBar_);
    layout->addWidget(RichEdit1);
    CreateMenus();
    SetLanguage();
    SetCaption();

    // Without a host the editor never reacts to window activation, so the main window's shortcuts
    // are left as they are.
    if (TChildWindowHost* host = ChildWindowHost())
        connect(host->SheetArea(), &QMdiArea::subWindowActivated, this, &TEditorWindow::OnChildWindowActivated);
}

TEditorWindow::~TEditorWindow()
{
    // Shortcuts taken while the editor was active are given back before the global is cleared.
    RestoreMainShortcuts();
    if (EditorWindow == this)
        EditorWindow = nullptr;
}

void TEditorWindow::CreateMenus()
{
    // The menus are created in TEditorMenu order, so menus[entry.Menu] is indexed by the enum.
    QMenu* menus[] = {menuBar_->addMenu(QString()), menuBar_->addMenu(QString())};
    menus[emFile]->setObjectName("EdFileMenu");
    menus[emEdit]->setObjectName("EdEditMenu");
    for (const TEditorItem& entry : editorItems) {
        auto* item = new QAction(this);
        item->setObjectName(entry.Name);
        // An empty shortcut string gives an empty key sequence, that is, no key.
        item->setShortcut(QKeySequence(entry.Shortcut));
        // The keys work while the focus is anywhere in the editor.
        item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The action is added to the widget as well, so its key works while the menu is closed.
        addAction(item);
        if (entry.SeparatorBefore)
            menus[entry.Menu]->addSeparator();
        menus[entry.Menu]->addAction(item);
    }
    connect(Item("EdNew"), &QAction::triggered, this, &TEditorWindow::New);
    connect(Item("EdOpen"), &QAction::triggered, this, &TEditorWindow::Open);
    connect(Item("EdSave"), &QAction::triggered, this, &TEditorWindow::Save);
    connect(Item("EdSaveAs"), &QAction::triggered, this, &TEditorWindow::SaveAs);
    connect(Item("EdBuild"), &QAction::triggered, this, &TEditorWindow::Build);
    connect(Item("EdClose"), &QAction::triggered, this, [this] { CloseChildWindow(this); });
    connect(Item("EdUndo"), &QAction::triggered, RichEdit1, &QPlainTextEdit::undo);
    connect(Item("EdCut"), &QAction::triggered, RichEdit1, &QPlainTextEdit::cut);
    connect(Item("EdCopy"), &QAction::triggered, RichEdit1, &QPlainTextEdit::copy);
    connect(Item("EdPaste"), &QAction::triggered, RichEdit1, &QPlainTextEdit::paste);
}

QAction* TEditorWindow::Item(const char* name) const
{
    return findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

void TEditorWindow::SetLanguage()
{
    // The menus are found by the names CreateMenus gives them, so this must run after CreateMenus,
    // as in the constructor.
    menuBar_->findChild<QMenu*>("EdFileMenu")->setTitle(Text(fileMenuCaption));
    menuBar_->findChild<QMenu*>("EdEditMenu")->setTitle(Text(editMenuCaption));
    for (const TEditorItem& entry : editorItems)
        Item(entry.Name)->setText(Text(entry.Caption));
}

void TEditorWindow::SetCaption()
{
    setWindowTitle(fileName_.empty() ? QString("Tovira - Editor") : "Tovira - Editor [" + FromUtf8(fileName_) + "]");
}

void TEditorWindow::SetReadOnly(bool readOnly) { RichEdit1->setReadOnly(readOnly); }

bool TEditorWindow::StoreChanged()
{
    BuildAborted = 0;
    if (RichEdit1->document()->isModified()) {
        // Yes saves, through Save As when there is no name yet. No clears the modified flag, and
        // any other answer leaves the flag as it is. A cancelled Save As or a failed write leaves
        // the document modified, so the result is then false.
        switch (ShowError(StoreQuestionMessage, mkQuestion, fileName_)) {
        case mrYes:
            if (fileName_.empty())
                SaveAs();
            else
                Save();
            break;
        case mrNo: RichEdit1->document()->setModified(false); break;
        default: break;
        }
    }
    return !RichEdit1->document()->isModified();
}

void TEditorWindow::New()
{
    if (!StoreChanged())
        return;
    fileName_.clear();
    SetCaption();
    RichEdit1->clear();
    RichEdit1->document()->setModified(false);
}

void TEditorWindow::Open()
{
    if (!StoreChanged())
        return;
    const std::string folder = std::filesystem::path(ProjectFileName).parent_path().string();
    // The dialog starts in the project file's folder, filtered to *.inc; when there is no project
    // folder, it starts with just *.inc.
    const QString chosen = ChooseFile(this, QFileDialog::AcceptOpen, FromUtf8(folder.empty() ? "*.inc" : folder + "/*.inc"));
    if (!chosen.isEmpty())
        LoadFile(chosen.toStdString());
}

bool TEditorWindow::LoadFile(const std::string& fileName)
{
    QFile file(FromUtf8(fileName));
    // A file that cannot be opened is reported, and the current name and text are kept.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ShowError(7, mkHint, fileName);
        return false;
    }
    // The name is taken only after the file has opened.
    fileName_ = fileName;
    RichEdit1->clear();
    const QByteArray bytes = file.readAll();
    RichEdit1->setPlainText(FromUtf8(Cp1252ToUtf8(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())))));
    // Loading marks the document unmodified, so StoreChanged does not ask about the text just
    // loaded.
    RichEdit1->document()->setModified(false);
    SetCaption();
    return true;
}

bool TEditorWindow::WriteFile(const std::string& fileName)
{
    // The assembler reads Windows-1252: a character outside it is refused
    // before the file is touched, never written as another one.
    const std::string text = RichEdit1->toPlainText().toStdString();
    // E.g. text holding 'α' is refused here, while '€' is written, because Windows-1252 has '€'.
    if (const std::string outside = FirstCharOutsideCp1252(text); !outside.empty()) {
        ShowActionError(UnstorableTextMessage, fileName, outside);
        return false;
    }
    // Through a temporary file, so a failed write keeps the old one.
    const std::string bytes = Utf8ToCp1252(text);
    try {
        WriteFileAtomic(fileName, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    } catch (const PrjIOError&) {
        ShowActionError(5, fileName);
        return false;
    }
    // Only a successful write clears the modified flag, so after a failed write StoreChanged still
    // answers false.
    RichEdit1->document()->setModified(false);
    return true;
}

bool TEditorWindow::Save()
{
    std::error_code error;
    // A name whose file no longer exists, or is not a regular file, goes through Save As.
    if (fileName_.empty() || !std::filesystem::is_regular_file(fileName_, error))
        return SaveAs();
    return WriteFile(fileName_);
}

bool TEditorWindow::SaveAs()
{
    // The dialog starts at the current name. Cancel leaves the name and caption unchanged and
    // returns false.
    const QString chosen = ChooseFile(this, QFileDialog::AcceptSave, FromUtf8(fileName_));
    if (chosen.isEmpty())
        return false;
    // The new name is kept even when the write that follows fails.
    fileName_ = chosen.toStdString();
    SetCaption();
    return WriteFile(fileName_);
}

void TEditorWindow::Build()
{
    // The build runs only when nothing is left unsaved.
    if (StoreChanged() && ChildWindowHost())
        ChildWindowHost()->Build();
}

void TEditorWindow::ShowLine(int lineNumber)
{
    // Line numbers count from 1. A number of 0 or less selects the first line, and a number past
    // the end selects nothing.
    const QTextBlock block = RichEdit1->document()->findBlockByNumber(std::max(0, lineNumber - 1));
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    // The anchor stays at the line's start, so the whole line ends up selected.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    RichEdit1->setTextCursor(cursor);
    RichEdit1->ensureCursorVisible();
    QScrollBar* scroll = RichEdit1->verticalScrollBar();
    // After the line is in view, the view scrolls five single steps further down so that the lines
    // after it show too.
    scroll->setValue(scroll->value() + LinesBelowErrorLine * scroll->singleStep());
    RichEdit1->setFocus();
}

void TEditorWindow::closeEvent(QCloseEvent* event)
{
    // Closing is refused while changes are still unsaved.
    if (StoreChanged())
        event->accept();
    else
        event->ignore();
}

void TEditorWindow::OnChildWindowActivated(QMdiSubWindow* window)
{
    // Activating the editor's own frame suspends the clashing keys. Activating any other window,
    // or none, restores them.
    if (window && window == FrameOf(this))
        SuspendMainShortcuts();
    else
        RestoreMainShortcuts();
}

void TEditorWindow::SuspendMainShortcuts()
{
    TChildWindowHost* host = ChildWindowHost();
    // Returns when keys are already suspended, so that a second activation does not record the
    // already shortened lists as the originals.
    if (!host || !suspended_.empty())
        return;
    QList<QKeySequence> ownKeys;
    for (const TEditorItem& entry : editorItems)
        if (*entry.Shortcut)
            ownKeys.append(QKeySequence(entry.Shortcut));
    for (QAction* action : host->MainWindow()->findChildren<QAction*>()) {
        // The editor's own actions, found among the main window's children, keep their keys.
        if (IsOwnedBy(action, this))
            continue;
        const QList<QKeySequence> keys = action->shortcuts();
        QList<QKeySequence> kept;
        for (const QKeySequence& key : keys)
            if (!ownKeys.contains(key))
                kept.append(key);
        // Only actions that lose a key are recorded, each with its full original list; e.g. a main
        // action on Ctrl+S and Ctrl+Shift+S keeps only Ctrl+Shift+S.
        if (kept.size() == keys.size())
            continue;
        suspended_.emplace_back(action, keys);
        action->setShortcuts(kept);
    }
}

void TEditorWindow::RestoreMainShortcuts()
{
    // Entries whose action is null are skipped. The list is emptied so that the next suspension
    // records the keys afresh.
    for (auto& [action, keys] : suspended_)
        if (action)
            action->setShortcuts(keys);
    suspended_.clear();
}

TEditorWindow* OpenEditorWindow()
{
    // Later calls return the existing editor unchanged.
    if (EditorWindow)
        return EditorWindow;
    EditorWindow = new TEditorWindow;
    AddChildWindow(EditorWindow);
    // The editor reappears where the user left it, at first 100,100 and 1024 by 768.
    new TSavePos(OuterOf(EditorWindow), EditorWindow->objectName());
    OuterOf(EditorWindow)->showNormal();
    return EditorWindow;
}
