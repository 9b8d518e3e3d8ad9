/*
 * Runs Qt's own file dialogs: open and save dialogs for projects and macros with
 * language-dependent filters, and a general dialog for an existing file. All of them use the file
 * model with language-aware details. A save dialog that returns a file also records its bare name
 * for LastSaveFileName.
 */
#include "app/platform/FileDialogs.h"

#include "app/DialogSupport.h"
#include "app/platform/LanguageFileModel.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

// Sheet files come from systems whose names ignore letter case.
constexpr TCaption filter{"Tovira (*.pic *.PIC);;Macros (*.mac *.MAC);;Alle Dateien (*)",
                          "Tovira (*.pic *.PIC);;Macros (*.mac *.MAC);;all files (*)",
                          "Tovira (*.pic *.PIC);;Macro (*.mac *.MAC);;tutti i file (*)"};

// Only the name without the folder is kept, and it is set only when a save dialog returns a file.
QString lastSaveFileName;

// Every kind other than fkMacro gets "pic".
const char* Extension(TFileKind kind) { return kind == fkMacro ? "mac" : "pic"; }

// Qt's own dialog: the same on every platform, and it can be answered in
// tests. The file name is offered after the filter, which would clear it.
QString RunDialog(QFileDialog& dialog, TFileKind kind, const QString& proposed)
{
    ShowFileDetailsInLanguage(dialog);
    const QStringList filters = FileDialogFilter().split(";;");
    dialog.setNameFilters(filters);
    // The kind counts from 1: fkProject picks the first filter and fkMacro the second. value()
    // gives an empty string when the index is out of range.
    dialog.selectNameFilter(filters.value(kind - 1));
    dialog.setDefaultSuffix(Extension(kind));
    dialog.selectFile(proposed);
    // Cancelling, or accepting with nothing selected, gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace

QString FileDialogFilter() { return Text(filter); }

QString ChooseOpenFile(QWidget* parent, TFileKind kind, const QString& folder)
{
    QFileDialog dialog(parent, QString(), folder);
    dialog.setObjectName("OpenDialog");
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    return RunDialog(dialog, kind, QString());
}

QString ChooseSaveFile(QWidget* parent, TFileKind kind, const QString& folder, const QString& proposed)
{
    QFileDialog dialog(parent, QString(), folder);
    dialog.setObjectName("SaveDialog");
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QString chosen = RunDialog(dialog, kind, proposed);
    if (!chosen.isEmpty())
        lastSaveFileName = QFileInfo(chosen).fileName();
    return chosen;
}

QString ChooseExistingFile(QWidget* parent, const QString& start, const QString& filters, QString* chosenFilter)
{
    QFileDialog dialog(parent, QString(), start, filters);
    ShowFileDetailsInLanguage(dialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // An empty or null chosenFilter leaves the dialog's first filter selected.
    if (chosenFilter && !chosenFilter->isEmpty())
        dialog.selectNameFilter(*chosenFilter);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // Written only on acceptance, so a cancelled dialog leaves the caller's filter as it was.
    if (chosenFilter)
        *chosenFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().first();
}

QString LastSaveFileName() { return lastSaveFileName; }
