/*
 * Holds the single assembler-error window, reached through the global AssErrWindow. AsmErrorsShow
 * creates that window on its first call, and the destructor clears the global. LoadErrorFile fills
 * the read-only memo from a Windows-1252 file and remembers the file's folder. A double click on
 * the memo's viewport reaches Memo1DblClick through an event filter. Memo1DblClick decodes the
 * caret's line with ParseAsmErrorLine and opens the named file in the editor window.
 */
#include "app/output/AsmErrWindow.h"

#include "app/ChildWindowHost.h"
#include "app/ChildWindows.h"
#include "app/output/IncludeEditor.h"
#include "app/platform/NormalPlace.h"
#include "model/Cp1252.h"

#include <QEvent>
#include <QFile>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

#include <filesystem>

TAssErrWindow* AssErrWindow = nullptr;

namespace fs = std::filesystem;

namespace {

constexpr int WidthLessThanMain = 64;
constexpr int InitialHeight = 200;

class TDoubleClickFilter : public QObject {
public:
    explicit TDoubleClickFilter(TAssErrWindow* window) : QObject(window), window_(window) {}

protected:
    // The event is passed on, not consumed, so the memo still handles the double click itself.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick)
            window_->Memo1DblClick();
        return QObject::eventFilter(watched, event);
    }

private:
    TAssErrWindow* window_;
};

QString ReadText(const std::string& fileName)
{
    QFile file(QString::fromStdString(fileName));
    // A file that cannot be opened gives empty text, so the window then shows nothing.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QByteArray bytes = file.readAll();
    return QString::fromStdString(Cp1252ToUtf8(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))));
}

} // namespace

TAssErrWindow::TAssErrWindow(QWidget* parent)
    : QWidget(parent), Memo1(new QPlainTextEdit(this))
{
    setObjectName("AssErrWindow");
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->viewport()->installEventFilter(new TDoubleClickFilter(this));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo1);
}

TAssErrWindow::~TAssErrWindow()
{
    // Cleared only while it still points here, so the pointer to a newer window survives.
    if (AssErrWindow == this)
        AssErrWindow = nullptr;
    RearrangeLater();
}

void TAssErrWindow::LoadErrorFile(const std::string& fileName)
{
    // Kept so that ParseAsmErrorLine can resolve relative names against it.
    folder_ = fs::path(fileName).parent_path().string();
    QString text = ReadText(fileName);
    // Without this, a trailing newline would leave an empty last line in the memo.
    if (text.endsWith('\n'))
        text.chop(1);
    Memo1->setPlainText(text);
    setWindowTitle(QString::fromStdString(fs::path(fileName).filename().string()));
}

TAsmErrorPlace TAssErrWindow::ParseAsmErrorLine(int index) const
{
    const QTextBlock block = Memo1->document()->findBlockByNumber(index);
    // An index past the last line is decoded as an empty line.
    TAsmErrorPlace place = ::ParseAsmErrorLine(block.isValid() ? block.text().toStdString() : std::string());
    // A relative name is joined to the error file's folder. An absolute name and an empty name
    // stay as they are, and so does every name when the error file was given without a folder.
    if (!place.FileName.empty() && fs::path(place.FileName).is_relative() && !folder_.empty())
        place.FileName = (fs::path(folder_) / place.FileName).string();
    return place;
}

void TAssErrWindow::Memo1DblClick()
{
    // The editor is created or reused and brought to the front even when loading is abandoned
    // after that.
    TEditorWindow* editor = OpenEditorWindow();
    const TAsmErrorPlace place = ParseAsmErrorLine(Memo1->textCursor().blockNumber());
    BringToFront(editor);
    // When unsaved editor changes are neither stored nor discarded, the editor keeps its text and
    // the click does nothing more.
    if (!editor->StoreChanged())
        return;
    if (!editor->LoadFile(place.FileName))
        return;
    editor->SetReadOnly(true);
    editor->ShowLine(place.LineNumber);
}

void AsmErrorsShow(const std::string& fileName)
{
    if (!AssErrWindow) {
        AssErrWindow = new TAssErrWindow;
        AddChildWindow(AssErrWindow);
        // The lambda places the window at 0,0 and shows it; e.g. a main window 1200 wide gives
        // 1136 by 200, and without a host 800 is used, giving 736 by 200.
        ShowAtRememberedPlace(AssErrWindow, [] {
            QWidget* outer = OuterOf(AssErrWindow);
            const int mainWidth = ChildWindowHost() ? ChildWindowHost()->MainWindow()->width() : 800;
            PlaceWhenNormal(*outer, QRect(0, 0, mainWidth - WidthLessThanMain, InitialHeight));
            outer->show();
        });
    }
    // Each call reloads the file, so the new listing replaces the old one in the existing window.
    AssErrWindow->LoadErrorFile(fileName);
    BringToFront(AssErrWindow);
}
