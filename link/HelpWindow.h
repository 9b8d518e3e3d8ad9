#pragma once
// The help window: a text browser standing alone or, while a modal dialog is
// open, as a window of that dialog, so it is in front of it and usable. It
// comes up where the user left it when that place is wholly on a screen,
// else centred over the window that asked; Escape closes it.

#include <QTextBrowser>

class THelpWindow : public QTextBrowser {
    Q_OBJECT
public:
    THelpWindow();

    // Makes it a window of owner (nil: standing alone), keeping where it is.
    void OwnBy(QWidget* owner);
    // Shows it in front and active; placed first when it was not shown.
    void ShowFor(const QWidget* asker);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Place(const QWidget* asker);
};
