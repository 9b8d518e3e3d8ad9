#pragma once
// The include-file editor: plain text in a child window of the main window,
// with its own File and Edit menus. It exists at most once. Opened from the
// assembler-error window it shows a file read-only at the error line.
//
// Its menu keys are those of the main window (Ctrl+N, Ctrl+S, F10, ...).
// A key bound twice in one window fires neither, so while the editor is the
// active child window the main window's actions give up the keys that the
// editor uses, and get them back when another window becomes active.

#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

class QAction;
class QMdiSubWindow;
class QMenuBar;
class QPlainTextEdit;

class TEditorWindow : public QWidget {
    Q_OBJECT
public:
    explicit TEditorWindow(QWidget* parent = nullptr);
    ~TEditorWindow() override;

    // Clears BuildAborted. A modified text asks message 35: yes saves, no
    // drops the changes, cancel keeps them. True when nothing is left unsaved.
    bool StoreChanged();

    void New();
    void Open();
    // Writes the text to its file; a file that is gone (or none yet) asks
    // for a name. True when written.
    bool Save();
    bool SaveAs();
    // Stores the changes and builds the project.
    void Build();

    // Replaces the text by the file's lines (false when it cannot be read);
    // not modified, caption with the name.
    bool LoadFile(const std::string& fileName);
    // Selects line lineNumber (from 1) whole and scrolls it into view with
    // five lines below it.
    void ShowLine(int lineNumber);
    void SetReadOnly(bool readOnly);

    const std::string& FileName() const { return fileName_; }
    QPlainTextEdit* RichEdit() const { return RichEdit1; }
    QMenuBar* MenuBar() const { return menuBar_; }
    // The menu item by object name ("EdSave", "EdBuild", ...).
    QAction* Item(const char* name) const;
    // Every caption in the current Language.
    void SetLanguage();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateMenus();
    void SetCaption();
    bool WriteFile(const std::string& fileName);
    // Takes or gives back the main window's keys that clash with the editor's.
    void OnChildWindowActivated(QMdiSubWindow* window);
    void SuspendMainShortcuts();
    void RestoreMainShortcuts();

    QPlainTextEdit* RichEdit1;
    QMenuBar* menuBar_;
    std::string fileName_;
    std::vector<std::pair<QPointer<QAction>, QList<QKeySequence>>> suspended_;
};

// The open editor; nil while it does not exist.
extern TEditorWindow* EditorWindow;

// The editor, created (editable, normal window state) when it does not exist.
TEditorWindow* OpenEditorWindow();
