#pragma once
// Context help: every window and dialog carries a help context number; F1
// or a help button shows the topic of that number in the help window, a
// text browser over the HTML pages built into the program (German, or
// English for English and Italian). A missing topic shows the index with a
// line saying so.

#include <QObject>
#include <QString>

#include <vector>

class QTextBrowser;
class QWidget;

// Help commands as the toolkit raises them.
enum THelpCommand : unsigned {
    HELP_CONTEXT = 1,
    HELP_QUIT = 2,
    HELP_INDEX = 3,
    HELP_CONTEXTPOPUP = 8,
    HELP_SETPOPUP_POS = 13,
};

// The command's name and number, as the log writes them.
QString HelpCommandName(unsigned command);

// The topic folder of a help file: "TOVIRADE.CHM" is German, any other English.
QString HelpFolder(const QString& helpFile);
// The context number of a widget: its own "HelpContext" property, else that
// of its window class, else its parent's within the same window; 0 (the
// index) when none has one.
int HelpContextOf(const QWidget* widget);
// Every context number windows carry.
const std::vector<int>& KnownHelpContexts();

// Shows a topic of the folder in the help window: 0 when shown, 1 when the folder has no help.
int HHHelpContext(const QString& folder, int context, const QString& windowDefinition, int mode);
// The message box for a failed request; nothing for 0.
void HHShowError(int result);
// The help window, nil while none is open.
QTextBrowser* HelpBrowser();
void HHCloseAll();

// Installed on the application: F1 asks for the context of the focused widget.
class THookHelpSystem : public QObject {
    Q_OBJECT
public:
    THookHelpSystem(const QString& folder, const QString& windowDefinition, int mode, QObject* parent = nullptr);
    ~THookHelpSystem() override;

    // The folder of the language now chosen; an open help window shows its
    // page again from there.
    void SetFolder(const QString& folder);
    // Handles a help request; false leaves it to the toolkit.
    bool HelpHook(unsigned command, int data);
    // The topic of the widget with the focus, or of the active window.
    void HelpForFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void HelpButtonClicked();

    QString folder_;
    QString windowDefinition_;
    int mode_;
};
