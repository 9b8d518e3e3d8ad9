#pragma once
// ShowError's messages in the user interface: modal message boxes, and a
// message window that collects redirected hints and errors.

#include "model/DFehler.h"

#include "app/output/FehlerWindow.h"

class QWidget;

// The messages window under its older name.
using TMessageWindow = TFehlerWindow;

class TQtMessageSink : public TMessageSink {
public:
    // Boxes and the message window belong to owner (the main window); a box
    // raised while a modal dialog is open belongs to that dialog.
    explicit TQtMessageSink(QWidget* owner);
    ~TQtMessageSink() override;

    int ShowDialog(int kind, const std::string& heading, const std::string& text) override;
    void AppendToMessageWindow(int kind, const std::string& heading, const std::string& line) override;

    // The message window; nil until a message was redirected or after it was closed.
    TFehlerWindow* MessageWindow() const;

private:
    // The modal dialog open now, else owner: a box must come in front of it.
    QWidget* Owner() const;

    QWidget* owner_;
};
