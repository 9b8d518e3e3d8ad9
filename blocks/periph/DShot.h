#pragma once
// The one-shot's property dialog: name and the delayed variant.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class TOBauteil;
class TOShot;

class TDlgOShot : public QDialog {
    Q_OBJECT
public:
    explicit TDlgOShot(TOShot& block, QWidget* parent = nullptr);

    QLineEdit* NameEdit;
    QCheckBox* DelayedBox;

public slots:
    void accept() override;

private:
    TOShot& block_;
};

// Shows the dialog for a one-shot; true when closed with OK.
bool EditShot(TOBauteil& element, QWidget* owner);
