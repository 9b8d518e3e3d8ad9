/*
 * Context help on the HTML pages. HelpContextOf finds a widget's topic number, and HHHelpContext
 * opens the one shared help window on that topic or on the index. THookHelpSystem filters the
 * whole application's events and turns F1 and dialog help buttons into such requests. The window
 * is held by a QPointer, which becomes null once the window is deleted on close, so the next
 * request builds a new one. Every entry point writes its call and its result to the help log.
 */
#include "link/HelpSystem.h"

#include "app/ChildWindowHost.h"
#include "app/sheet/WorkWin.h"
#include "link/HelpLog.h"
#include "link/HelpWindow.h"
#include "model/PlanGlobals.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTextBrowser>
#include <QTextCursor>

#include <map>

namespace {

// The context numbers of the window classes that do not carry their own.
const std::map<QString, int>& ClassContexts()
{
    // Keyed by the class name from the meta-object, so a subclass with another name does not match
    // its base's entry.
    static const std::map<QString, int> contexts = {
        {"TDlgObRf", 9},        {"TDlgIIBase", 38},    {"TDlgIIData", 39},
        {"TDlgSPIBase", 45},    {"TDlgEditDevice", 108}, {"TDlgDiverse", 200},
        {"TDlgPIC", 201},       {"TDlgProjekt", 202},  {"TDlgTools", 204},   {"TDlgTools2", 205},
        {"TMainForm", 1},
    };
    return contexts;
}

constexpr int macroSheetContext = 41;

// Null until the first request, and null again after the window is deleted.
QPointer<THelpWindow> helpWindow;

QString TopicPath(const QString& folder, int context) { return folder + "/" + QString::number(context) + ".html"; }

// A modal dialog blocks every window but its own: while one is open the
// help window belongs to it, and goes back to standing alone when it closes.
void OwnHelpWindowBy(QWidget* owner)
{
    // Callers must have created helpWindow first.
    if (helpWindow->parentWidget() == owner)
        return;
    helpWindow->OwnBy(owner);
    // Using helpWindow as the context drops the connection if the help window is deleted first.
    // When the dialog finishes, ownership moves to the next modal widget still open, or to none.
    if (auto* dialog = qobject_cast<QDialog*>(owner))
        QObject::connect(dialog, &QDialog::finished, helpWindow,
                         [] { OwnHelpWindowBy(QApplication::activeModalWidget()); });
}

THelpWindow& OpenHelpWindow(const QString& folder)
{
    if (!helpWindow)
        helpWindow = new THelpWindow;
    OwnHelpWindowBy(QApplication::activeModalWidget());
    helpWindow->setSearchPaths({folder});
    return *helpWindow;
}

// The window a help request comes from.
const QWidget* AskingWindow()
{
    // A modal dialog counts first, then the active window unless it is the help window itself, and
    // last the main window.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow(); active && active != helpWindow)
        return active;
    TChildWindowHost* host = ChildWindowHost();
    return host ? host->MainWindow() : nullptr;
}

// Pages built into the program are addressed as "qrc:".
QUrl PageUrl(const QString& path) { return path.startsWith(':') ? QUrl("qrc" + path) : QUrl::fromLocalFile(path); }

// The page the help window shows, now from the folder of another language;
// the index where that language lacks it.
void ShowHelpPageFrom(const QString& folder)
{
    // Only the file name of the current page is kept. For example, "41.html" shown from
    // ":/help/de" is looked up as ":/help/en/41.html" after a switch to English.
    const QString path = folder + "/" + helpWindow->source().fileName();
    helpWindow->setSearchPaths({folder});
    helpWindow->setSource(PageUrl(QFile::exists(path) ? path : folder + "/index.html"));
}

} // namespace

QString HelpCommandName(unsigned command)
{
    static const std::map<unsigned, const char*> names = {
        {1, "HELP_CONTEXT"},        {2, "HELP_QUIT"},         {3, "HELP_INDEX or HELP_CONTENTS"},
        {4, "HELP_HELPONHELP"},     {5, "HELP_SETINDEX or HELP_SETCONTENTS"}, {8, "HELP_CONTEXTPOPUP"},
        {9, "HELP_FORCEFILE"},      {10, "HELP_CONTEXTMENU"}, {11, "HELP_FINDER"},
        {12, "HELP_WM_HELP"},       {13, "HELP_SETPOPUP_POS"}, {257, "HELP_KEY"},
        {258, "HELP_COMMAND"},      {261, "HELP_PARTIALKEY"}, {513, "HELP_MULTIKEY"},
        {515, "HELP_SETWINPOS"},
    };
    const auto it = names.find(command);
    return QString::fromLatin1(it == names.end() ? "??" : it->second) + " (" + QString::number(command) + ")";
}

QString HelpFolder(const QString& helpFile)
{
    // The whole name is compared ignoring case, so "tovirade.chm" is German too. The folders are
    // resource paths, which PageUrl turns into qrc URLs.
    return helpFile.compare("TOVIRADE.CHM", Qt::CaseInsensitive) == 0 ? ":/help/de" : ":/help/en";
}

int HelpContextOf(const QWidget* widget)
{
    // The walk goes from the widget up through its parents and stops at the first window. A
    // control inside a dialog therefore gets that dialog's topic, never the topic of the window
    // behind it.
    for (; widget; widget = widget->parentWidget()) {
        // A property set on a widget comes before any class entry, at every level of the walk.
        const QVariant own = widget->property("HelpContext");
        if (own.isValid())
            return own.toInt();
        // A sheet page has the main window's topic, the macro sheet its own.
        if (const auto* sheet = qobject_cast<const TWorkWin*>(widget); sheet && sheet->Page() == MacroPage)
            return macroSheetContext;
        // For example, a line edit without the property inside a TDlgPIC reaches the dialog here
        // and gets 201.
        const auto it = ClassContexts().find(QString::fromLatin1(widget->metaObject()->className()));
        if (it != ClassContexts().end())
            return it->second;
        // A dialog without a topic of its own shows the index, not its owner's topic.
        if (widget->isWindow())
            return 0;
    }
    return 0;
}

const std::vector<int>& KnownHelpContexts()
{
    // Built once: 0 for the index, then the macro sheet's number, then the class contexts in the
    // map's key order.
    static const std::vector<int> contexts = [] {
        std::vector<int> all{0, macroSheetContext};
        for (const auto& [name, context] : ClassContexts())
            all.push_back(context);
        return all;
    }();
    return contexts;
}

int HHHelpContext(const QString& folder, int context, const QString& windowDefinition, int mode)
{
    HelpLog().Line(LogFormat("HHHelpContext(\"%s\", %d, \"%s\", %d)", folder.toUtf8().constData(), context,
                             windowDefinition.toUtf8().constData(), mode));
    // For example, context 41 in ":/help/en" gives ":/help/en/41.html".
    const QString path = TopicPath(folder, context);
    HelpLog().Line(LogFormat("ShowContext(\"%s\", %d)", path.toUtf8().constData(), context));
    int result = 0;
    const QString index = folder + "/index.html";
    // Without an index the folder counts as having no help at all; HHShowError reports result 1.
    if (!QFile::exists(index)) {
        result = 1;
    } else {
        // Found before the help window is opened or given a new owner.
        const QWidget* asker = AskingWindow();
        THelpWindow& browser = OpenHelpWindow(folder);
        // Context 0 asks for the index itself, so no note is added for it.
        const bool found = context != 0 && QFile::exists(path);
        browser.setSource(PageUrl(found ? path : index));
        if (context != 0 && !found) {
            // A fresh cursor stands at the start of the document, so the note appears above the
            // index text. Only the document on show changes, not the page.
            QTextCursor top(browser.document());
            top.insertHtml(QStringLiteral("<p><i>No help topic %1 exists; this is the index.</i></p>").arg(context));
        }
        browser.ShowFor(asker);
    }
    HelpLog().Line(LogFormat("  returned - %d", result));
    return result;
}

void HHShowError(int result)
{
    if (result == 0)
        return;
    // Any nonzero result other than 1 gets the general text.
    const QString text = result == 1 ? QStringLiteral("The help pages are not installed with this program.")
                                     : QStringLiteral("Unknown error returned by HHHelpContext");
    HelpLog().Line(LogFormat("HHShowError(%d), \"%s\"", result, text.toUtf8().constData()));
    QMessageBox::warning(QApplication::activeWindow(), QCoreApplication::applicationName(), text);
}

QTextBrowser* HelpBrowser() { return helpWindow.data(); }

void HHCloseAll()
{
    if (!helpWindow)
        return;
    helpWindow->close(); // keeps its place for the next time
    // Deleting the window at once leaves the QPointer null for the next request.
    delete helpWindow.data();
}

THookHelpSystem::THookHelpSystem(const QString& folder, const QString& windowDefinition, int mode, QObject* parent)
    : QObject(parent), folder_(folder), windowDefinition_(windowDefinition), mode_(mode)
{
    // Installed on the application, the filter sees the events of every object, which is how F1 is
    // caught wherever the focus is.
    qApp->installEventFilter(this);
    HelpLog().Line(LogFormat("THookHelpSystem.Create(\"%s\",\"%s\", %d)", folder.toUtf8().constData(),
                             windowDefinition.toUtf8().constData(), mode));
}

void THookHelpSystem::SetFolder(const QString& folder)
{
    if (folder == folder_)
        return;
    folder_ = folder;
    // Only an open window shows its page again; otherwise the next request uses the new folder.
    if (helpWindow)
        ShowHelpPageFrom(folder);
}

THookHelpSystem::~THookHelpSystem()
{
    // The help window is closed before the filter is removed.
    HHCloseAll();
    qApp->removeEventFilter(this);
    HelpLog().Line("THookHelpSystem.Destroy");
}

bool THookHelpSystem::HelpHook(unsigned command, int data)
{
    HelpLog().Line(LogFormat("THookHelpSystem.HelpHook(%s, %d)", HelpCommandName(command).toUtf8().constData(), data));
    // Other commands, HELP_QUIT among them, return false and are left to the toolkit.
    if (command != HELP_CONTEXT && command != HELP_CONTEXTPOPUP && command != HELP_INDEX)
        return false;
    // HELP_INDEX ignores data and asks for context 0.
    HHShowError(HHHelpContext(folder_, command == HELP_INDEX ? 0 : data, windowDefinition_, mode_));
    return true;
}

void THookHelpSystem::HelpForFocus()
{
    QWidget* widget = QApplication::focusWidget();
    if (!widget)
        widget = QApplication::activeWindow();
    // With neither a focus widget nor an active window, HelpContextOf gets null and returns 0, the
    // index.
    HelpHook(HELP_CONTEXT, HelpContextOf(widget));
}

// The sender is the button box, so the walk starts inside its dialog and ends with that dialog's
// topic.
void THookHelpSystem::HelpButtonClicked() { HelpHook(HELP_CONTEXT, HelpContextOf(qobject_cast<QWidget*>(sender()))); }

bool THookHelpSystem::eventFilter(QObject* watched, QEvent* event)
{
    // Every dialog's help button asks for the context of its dialog.
    if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
        for (auto* box : watched->findChildren<QDialogButtonBox*>())
            connect(box, &QDialogButtonBox::helpRequested, this, &THookHelpSystem::HelpButtonClicked,
                    Qt::UniqueConnection);
    // The key press is consumed, so the focused widget itself never sees F1. Presses on the help
    // window object pass through.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1
        && watched->isWidgetType() && watched != helpWindow) {
        HelpForFocus();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
