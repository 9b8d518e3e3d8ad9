#pragma once
// The user tools of the Tools menu: TDlgTools keeps the list (at most
// MaxTools entries, changed at once, stored on OK), TDlgTools2 edits one tool.

#include "model/Settings.h"

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// What choosing a program fills in: the title from its file name (lower case,
// first letter upper case) and, for MPLAB, the title "&Mplab" and the
// parameters "$MCW /nosplash" (params stays empty otherwise).
struct TToolGuess {
    QString Title;
    QString Params;
};
TToolGuess GuessToolFromProgram(const QString& program);

// The open dialog's filter for programs, in the current language.
QString ProgramFileFilter();

class TDlgTools2 : public QDialog {
    Q_OBJECT
public:
    explicit TDlgTools2(const TToolEntry& tool, QWidget* parent = nullptr);

    QLineEdit* Title() const { return title_; }
    QLineEdit* Program() const { return program_; }
    QLineEdit* Params() const { return params_; }
    TToolEntry Tool() const;
    // Takes program as the browse button's choice.
    void TakeProgram(const QString& program);

private:
    void Browse();

    QLineEdit* title_;
    QLineEdit* program_;
    QLineEdit* params_;
};

class TDlgTools : public QDialog {
    Q_OBJECT
public:
    // Edits one tool; result: confirmed. Tests put a scripted editor here.
    using TToolEditor = std::function<bool(TToolEntry& tool, QWidget* parent)>;

    explicit TDlgTools(QWidget* parent = nullptr);

    // Stores what the dialog shows; a settings file that refuses it keeps the dialog open.
    void accept() override;

    QListWidget* List() const { return list_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* DeleteButton() const { return delete_; }
    QPushButton* EditButton() const { return edit_; }
    void SetToolEditor(TToolEditor editor) { editor_ = std::move(editor); }


private:
    void Add();
    void Delete();
    void Edit();
    void Fill(int selectedRow);

    QListWidget* list_;
    QPushButton* add_;
    QPushButton* delete_;
    QPushButton* edit_;
    TToolEditor editor_;
};
