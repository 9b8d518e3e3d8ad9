#pragma once
// The node's dialog: shows and changes the name of the node's net.

#include <QDialog>

class QLabel;
class QLineEdit;
class TOBauteil;
class TOKnoten;

class TDlgKnoten : public QDialog {
    Q_OBJECT

public:
    TDlgKnoten(TOKnoten& node, QWidget* parent = nullptr);

    QLineEdit* Edit1;
    QLabel* Label5;

protected:
    // OK renames the whole net; "." or an empty name gives it back to
    // automatic naming.
    void accept() override;

private:
    TOKnoten& node_;
};

// Shows the dialog of a node modally; true on OK.
bool EditKnoten(TOBauteil& element, QWidget* owner);
