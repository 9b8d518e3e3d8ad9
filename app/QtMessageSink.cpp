/*
 * Shows ShowError's messages: questions as modal Yes/No/Cancel boxes, other kinds with OK, and
 * redirected messages appended to a message window made on demand. The sink registers itself on
 * construction and unregisters on destruction.
 */
#include "app/QtMessageSink.h"

#include <QMessageBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

QMessageBox::Icon IconOf(int kind)
{
    switch (kind) {
    case mkError: return QMessageBox::Critical;
    case mkQuestion: return QMessageBox::Question;
    // Kinds other than error and question, hints among them, get the information icon.
    default: return QMessageBox::Information;
    }
}

int ResultOf(int button)
{
    switch (button) {
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    case QMessageBox::Cancel: return mrCancel;
    // Any other button, OK included, maps to mrOk.
    default: return mrOk;
    }
}

} // namespace

TMessageWindow::TMessageWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool), lines_(new QPlainTextEdit(this))
{
    setObjectName("FehlerWindow");
    setWindowTitle("Messages");
    setAttribute(Qt::WA_DeleteOnClose);
    lines_->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lines_);
    resize(500, 200);
}

void TMessageWindow::AppendLine(const QString& line)
{
    lines_->appendPlainText(line);
}

QString TMessageWindow::Text() const
{
    return lines_->toPlainText();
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
    const QMessageBox::StandardButtons buttons = kind == mkQuestion
        ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
        : QMessageBox::Ok;
    QMessageBox box(IconOf(kind), QString::fromStdString(heading), QString::fromStdString(text), buttons, owner_);
    return ResultOf(box.exec());
}

void TQtMessageSink::AppendToMessageWindow(int, const std::string& heading, const std::string& line)
{
    // The message window frees itself on close and the guarded pointer turns nil, so the next
    // message makes a new one.
    if (!window_)
        window_ = new TMessageWindow(owner_);
    window_->AppendLine(QString::fromStdString(heading));
    window_->AppendLine(QString::fromStdString(line));
    // The blank line separates one message from the next.
    window_->AppendLine(QString());
    window_->show();
}
