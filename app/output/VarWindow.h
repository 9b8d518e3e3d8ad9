#pragma once
// The used-variables view: every allocated RAM byte with its bank and names,
// drawn line by line with a separator under each.

#include <QAbstractScrollArea>

class TVarWindow : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TVarWindow(QWidget* parent = nullptr);
    // The caption in the current language.
    void SetLanguage();
    ~TVarWindow() override;
    // The font of the list, also after the environment options changed it.
    void SetTextFont(const QFont& font);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int LineHeight() const;
    void UpdateScrollRange(int lineCount);
};

// The open used-variables view; nil while it does not exist.
extern TVarWindow* VarWindow;

// Creates the view in the state of the current sheet window, or brings it
// to the front.
TVarWindow* OpenVarWindow();
