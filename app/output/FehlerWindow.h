#pragma once
// The messages window: hints and errors that ShowError redirects, three
// lines each (heading, "<element>: <text>", empty line). A click on a line
// with a colon selects the element named before it and shows its page.

#include <QWidget>

class QColor;
class QTextEdit;

class TFehlerWindow : public QWidget {
    Q_OBJECT
public:
    explicit TFehlerWindow(QWidget* parent = nullptr);
    // The caption in the current language.
    void SetLanguage();
    ~TFehlerWindow() override;

    void AppendLine(const QString& line, const QColor& colour);
    QString Text() const;
    QTextEdit* RichEdit() const { return RichEdit1; }

    // The line under the caret: the element named before its first colon is
    // selected and centred on its page. Nothing while the simulation runs.
    void RichEdit1Click();

private:
    QTextEdit* RichEdit1;
};

// The open messages window; nil while it does not exist.
extern TFehlerWindow* FehlerWindow;

// The messages window, created at the right edge of the main window's area
// when it does not exist.
TFehlerWindow* ShowFehlerWindow();
void CloseFehlerWindow();
// Empties the messages window when it is open.
void ClearFehlerWindow();
