/*
 * A proxy between the file dialog's file system model and its view rewrites the size and date
 * columns in the default QLocale. Every other column and role passes through unchanged. The native
 * dialog is switched off because only Qt's own dialog uses a proxy model.
 */
#include "app/platform/LanguageFileModel.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace {

// The columns of Qt's file system model.
constexpr int sizeColumn = 1;
// Column 3 is the date modified.
constexpr int dateColumn = 3;

class TLanguageFileModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        // A source that is not a QFileSystemModel is passed through unchanged.
        if (role != Qt::DisplayRole || !files || (index.column() != sizeColumn && index.column() != dateColumn))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QFileInfo info = files->fileInfo(source);
        // QLocale() is the language's: it is set as the default on every switch.
        if (index.column() == dateColumn)
            return QLocale().toString(info.lastModified(), QLocale::ShortFormat);
        // Folders show no size; files show sizes such as "128 bytes" in the locale's wording.
        return files->isDir(source) ? QString() : QLocale().formattedDataSize(info.size());
    }
};

} // namespace

void ShowFileDetailsInLanguage(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The proxy is parented to the dialog and is deleted with it.
    dialog.setProxyModel(new TLanguageFileModel(&dialog));
}
