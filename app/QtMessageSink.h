#pragma once
// ShowError's messages in the user interface: modal message boxes, and a
// message window that collects redirected hints and errors.

#include "model/DFehler.h"

#include <QPointer>
#include <QWidget>

class QPlainTextEdit;

// The window that collects redirected messages, three lines each.
class TMessageWindow : public QWidget {
    Q_OBJECT
public:
    explicit TMessageWindow(QWidget* parent = nullptr);
    void AppendLine(const QString& line);
    QString Text() const;

private:
    QPlainTextEdit* lines_;
};

class TQtMessageSink : public TMessageSink {
public:
    // Boxes and the message window belong to owner (the main window).
    explicit TQtMessageSink(QWidget* owner);
    ~TQtMessageSink() override;

    int ShowDialog(int kind, const std::string& heading, const std::string& text) override;
    void AppendToMessageWindow(int kind, const std::string& heading, const std::string& line) override;

    // The message window; nil until a message was redirected or after it was closed.
    TMessageWindow* MessageWindow() const { return window_; }

private:
    QWidget* owner_;
    QPointer<TMessageWindow> window_;
};
