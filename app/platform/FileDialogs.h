#pragma once
// The main window's file dialogs: projects (*.pic) and macros (*.mac), their
// extensions matched in either letter case, "all files" last.

#include <QString>

class QWidget;

enum TFileKind { fkProject = 1, fkMacro = 2 };

// The filter list in the current language.
QString FileDialogFilter();

// Asks for an existing file of the kind in folder; empty when cancelled.
QString ChooseOpenFile(QWidget* parent, TFileKind kind, const QString& folder);
// Asks for the file to write, offering proposed (a full path or a bare name
// in folder); the kind's extension is added when none is typed. Empty when
// cancelled.
QString ChooseSaveFile(QWidget* parent, TFileKind kind, const QString& folder, const QString& proposed);
// Asks for an existing file of any kind, starting at start (a folder or a
// file, which is then selected), offering the ";;"-separated filters with
// chosenFilter selected; empty when cancelled. chosenFilter gets the one used.
QString ChooseExistingFile(QWidget* parent, const QString& start, const QString& filters,
                           QString* chosenFilter = nullptr);
// The file name the save dialog was last closed with, empty before.
QString LastSaveFileName();
