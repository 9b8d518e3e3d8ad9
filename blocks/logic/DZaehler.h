#pragma once
// The counter's property dialog.

#include <QDialog>

class QLineEdit;
class TOBauteil;
class TOZaehler;

class TDlgZaehler : public QDialog {
    Q_OBJECT
public:
    explicit TDlgZaehler(TOZaehler& counter, QWidget* parent = nullptr);

    QLineEdit* Edit1; // name
    QLineEdit* Edit2; // output count

public slots:
    void accept() override;

private:
    TOZaehler& counter_;
};

// Shows the dialog for a counter; true when closed with OK.
bool EditZaehler(TOBauteil& element, QWidget* owner);
