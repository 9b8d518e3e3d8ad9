#pragma once
// The assembler-error window: the lines of the assembler's error file. A
// double click on a line opens the file it names in the include-file editor,
// read-only, at the line it names.

#include "codegen/AsmErrorLine.h"

#include <QWidget>

#include <string>

class QPlainTextEdit;

class TAssErrWindow : public QWidget {
    Q_OBJECT
public:
    explicit TAssErrWindow(QWidget* parent = nullptr);
    ~TAssErrWindow() override;

    // The file's lines; caption := its name without folder.
    void LoadErrorFile(const std::string& fileName);
    // Line index (from 0) of the memo decoded; a relative path is taken from
    // the error file's folder, where the assembler ran.
    TAsmErrorPlace ParseAsmErrorLine(int index) const;
    // Opens the editor at the place of the line under the caret.
    void Memo1DblClick();

    QPlainTextEdit* Memo() const { return Memo1; }

private:
    QPlainTextEdit* Memo1;
    std::string folder_;
};

// The open assembler-error window; nil while it does not exist.
extern TAssErrWindow* AssErrWindow;

// Shows the error file in the window (created at the top left, as wide as
// the main window less 64, when it does not exist).
void AsmErrorsShow(const std::string& fileName);
