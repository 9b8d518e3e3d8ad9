#pragma once
// The download controls on the palette's "Bootloader" tab: the Boot-Manager
// check box, the link settings, "Compile, flash and start", the restart of
// the target's program, a progress bar and a status panel.

#include "app/download/BootDownload.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QToolButton;
class TCOMPort;

class TBootPanel : public QWidget {
    Q_OBJECT
public:
    struct THooks {
        // Runs the build; true when it wrote a fresh HEX file.
        std::function<bool()> Build;
        // The plan changed in a way the generated source depends on.
        std::function<void()> Refresh;
    };

    TBootPanel(TCOMPort& link, THooks hooks, QWidget* parent = nullptr);

    void SetLanguage();
    bool Downloading() const { return download_.Running(); }

    QCheckBox* CheckBox1;       // Boot-Manager
    QToolButton* ToolButton67;  // link settings
    QToolButton* ToolButton69;  // compile, flash and start
    QToolButton* ToolButton70;  // restart the program in the PIC
    QProgressBar* ProgressBar1; // records sent of the HEX file
    QLabel* StatusPanel;

public slots:
    void CheckBox1Click();
    void ToolButton67Click();
    void ToolButton69Click();
    void ToolButton70Click();

private:
    // Message 86 naming the port or address that could not be opened, and why.
    void ShowLinkUnavailable();
    void SetStatus(const QString& text, bool error);
    void UpdateEnabled();
    void Finished(const QString& status, bool error);
    QString WithRates(const QString& status);

    TCOMPort& link_;
    THooks hooks_;
    TBootDownload download_;
    bool showProgress_ = false;
};
