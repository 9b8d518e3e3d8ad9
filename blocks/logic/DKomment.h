#pragma once
// The comment's dialog: its text and its font.

#include "blocks/logic/OText.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TOBauteil;

class TDlgKommentar : public QDialog {
    Q_OBJECT

public:
    explicit TDlgKommentar(TOText& comment, QWidget* parent = nullptr);

    QLineEdit* Edit1;  // the text, 255 characters at most
    QLabel* Label1;    // the text's length after each change
    QPushButton* Button1; // the font
    // The font being chosen; the comment takes it on OK.
    TCommentFont WorkingFont;

public slots:
    // The text ("-" or "_" alone draw a line of 255), the font, and the font
    // as the default of comments placed afterwards.
    void accept() override;

private:
    void ChooseFont();

    TOText& comment_;
};

// Shows the dialog for a comment; true when closed with OK.
bool EditKommentar(TOBauteil& element, QWidget* owner);
