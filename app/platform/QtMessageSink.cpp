/*
 * Implements the core's message sink in Qt; constructing one registers it through SetMessageSink
 * and destroying it unregisters it, so it must live as long as messages can arrive. ShowDialog
 * maps the message kind to an icon and a button set, runs a modal QMessageBox over whichever modal
 * dialog is open, and turns the pressed button back into the core's result code.
 * AppendToMessageWindow writes the message into the message window in colours chosen by kind.
 */
#include "app/platform/QtMessageSink.h"

#include "app/ChildWindows.h"
#include "app/DialogSupport.h"
#include "app/output/FehlerWindow.h"

#include <QApplication>
#include <QColor>
#include <QMessageBox>

namespace {

QMessageBox::Icon IconOf(int kind)
{
    switch (kind) {
    // Every kind other than error and question gets the information icon.
    case mkError: return QMessageBox::Critical;
    case mkQuestion: return QMessageBox::Question;
    default: return QMessageBox::Information;
    }
}

int ResultOf(int button)
{
    switch (button) {
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    case QMessageBox::Cancel: return mrCancel;
    // Any other button, Ok included, counts as mrOk; it is the only button a box of a non-question
    // kind has.
    default: return mrOk;
    }
}

} // namespace

QWidget* TQtMessageSink::Owner() const
{
    QWidget* modal = QApplication::activeModalWidget();
    return modal ? modal : owner_;
}

TQtMessageSink::TQtMessageSink(QWidget* owner)
    : owner_(owner)
{
    SetMessageSink(this);
}

TQtMessageSink::~TQtMessageSink()
{
    SetMessageSink(nullptr);
}

int TQtMessageSink::ShowDialog(int kind, const std::string& heading, const std::string& text)
{
    // Only questions offer a choice; Yes, No and Cancel map to mrYes, mrNo and mrCancel in
    // ResultOf.
    const QMessageBox::StandardButtons buttons = kind == mkQuestion
        ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
        : QMessageBox::Ok;
    QMessageBox box(IconOf(kind), QString::fromStdString(heading), QString::fromStdString(text), buttons, Owner());
    CaptionButtons(box);
    return ResultOf(box.exec());
}

TFehlerWindow* TQtMessageSink::MessageWindow() const { return FehlerWindow; }

// Errors: heading red, message blue; hints: heading blue, message black.
void TQtMessageSink::AppendToMessageWindow(int kind, const std::string& heading, const std::string& line)
{
    // Unlike MessageWindow, which may be nil, the window used here comes from ShowFehlerWindow.
    TFehlerWindow* window = ShowFehlerWindow();
    const bool error = kind == mkError;
    window->AppendLine(QString::fromStdString(heading), error ? Qt::red : Qt::blue);
    window->AppendLine(QString::fromStdString(line), error ? Qt::blue : Qt::black);
    // An empty line keeps each heading-and-message pair apart from the next.
    window->AppendLine(QString(), Qt::black);
    // A message behind the sheets would go unseen; the focus stays where it is.
    OuterOf(window)->raise();
}
