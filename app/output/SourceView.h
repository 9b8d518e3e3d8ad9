#pragma once
// The source view: the generated assembler source with line numbers, made
// into a temporary file of its own whenever the plan changes. Side files are
// not written for it.

#include <QStringList>
#include <QWidget>

#include <string>

class QScrollBar;

class TQWindow : public QWidget {
    Q_OBJECT
public:
    explicit TQWindow(QWidget* parent = nullptr);
    // The caption in the current language.
    void SetLanguage();
    // Removes the temporary source.
    ~TQWindow() override;

    // Nothing is drawn while the source is being made.
    void SetBusy(bool busy);
    bool Busy() const { return busy_; }
    // Takes the lines of the temporary source (none when it is missing).
    void LoadLines();
    int LineCount() const { return static_cast<int>(lines_.size()); }
    // Line index (from 0) as shown: its number right-aligned in 5
    // characters, " : ", the text with tab stops every 15 characters.
    QString DisplayLine(int index) const;
    QScrollBar* ScrollBar() const { return ScrollBar1; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int LineHeight() const;
    void UpdateScrollRange();

    QScrollBar* ScrollBar1;
    QStringList lines_;
    bool busy_ = true;
};

// The open source view; nil while it does not exist. (Qt owns the name
// QWindow.)
extern TQWindow* SourceViewWindow;

// The temporary source: "TMN1992_.ASM" in this program's scratch folder.
std::string SourceViewFile();
// Generates AsmFileName's source into the temporary file instead (message 53
// kept quiet), leaving AsmFileName as it was.
void GenerateIntoSourceViewFile();
// With the source view open and no macro being edited: regenerates the
// temporary source and shows it; after an aborted build only removes it.
void SourceViewLoad();
// Creates the source view in the state of the current sheet window, or
// brings it to the front.
TQWindow* OpenSourceView();
