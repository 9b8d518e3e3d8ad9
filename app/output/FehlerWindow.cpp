/*
 * Keeps the single messages window behind the global FehlerWindow. ShowFehlerWindow creates the
 * window on its first call and returns the same one on later calls, and the destructor clears the
 * global. Each line is appended in the colour given. A click on the viewport looks up the element
 * named before the first colon of the clicked line.
 */
#include "app/output/FehlerWindow.h"

#include "app/ChildWindows.h"
#include "app/DialogSupport.h"
#include "model/ObjList.h"
#include "model/PlanGlobals.h"

#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>

TFehlerWindow* FehlerWindow = nullptr;

namespace {

constexpr int WindowWidth = 500;
constexpr TCaption caption{"Hinweise und Fehlermeldungen", "Hints and error-messages", "Avvertenze e Messaggi d'errore"};

} // namespace

TFehlerWindow::TFehlerWindow(QWidget* parent)
    : QWidget(parent), RichEdit1(new QTextEdit(this))
{
    setObjectName("FehlerWindow");
    SetLanguage();
    RichEdit1->setObjectName("RichEdit1");
    RichEdit1->setReadOnly(true);
    // A message naming a long call chain is wider than the window: wrapped,
    // its text is read whole without scrolling sideways.
    RichEdit1->setLineWrapMode(QTextEdit::WidgetWidth);
    RichEdit1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    OnClick(RichEdit1->viewport(), [this] { RichEdit1Click(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(RichEdit1);
}

TFehlerWindow::~TFehlerWindow()
{
    // Cleared only while it still points here, so the pointer to a newer window survives.
    if (FehlerWindow == this)
        FehlerWindow = nullptr;
}

void TFehlerWindow::SetLanguage() { setWindowTitle(::Text(caption)); }

void TFehlerWindow::AppendLine(const QString& line, const QColor& colour)
{
    // The colour is set first so that the appended line is drawn in it.
    RichEdit1->setTextColor(colour);
    RichEdit1->append(line);
}

QString TFehlerWindow::Text() const
{
    return RichEdit1->toPlainText();
}

void TFehlerWindow::RichEdit1Click()
{
    if (SimRunning)
        return;
    const QString line = RichEdit1->textCursor().block().text();
    // Only the text before the first colon is taken as the name, so colons later in the message do
    // not matter; e.g. "Timer1: no input" looks up Timer1. A line without a colon, such as the
    // empty line, is ignored.
    const qsizetype colon = line.indexOf(':');
    if (colon < 0)
        return;
    ShowObjectByName(line.left(colon).toStdString());
}

TFehlerWindow* ShowFehlerWindow()
{
    // Later calls return the existing window without moving it.
    if (FehlerWindow)
        return FehlerWindow;
    FehlerWindow = new TFehlerWindow;
    AddChildWindow(FehlerWindow);
    // The lambda places the new window, 500 wide, at the right edge.
    ShowAtRememberedPlace(FehlerWindow, [] { PlaceAtRightEdge(FehlerWindow, WindowWidth); });
    return FehlerWindow;
}

void CloseFehlerWindow()
{
    CloseChildWindow(FehlerWindow);
}

void ClearFehlerWindow()
{
    // Does nothing when no window exists; no window is created for this.
    if (FehlerWindow)
        FehlerWindow->RichEdit()->clear();
}
