#pragma once
// Finds elements by name: the whole name, or with "*" the text before it as
// the name's beginning. Each click goes on after the last element found.

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

// Letter case counts. A pattern with "*" loses its first "*" and matches as
// the beginning of the name.
bool SearchNameMatches(const std::string& name, const std::string& pattern);

// The text searched last, offered again the next time.
extern std::string SearchText;

class TDlgSuchen : public QDialog {
    Q_OBJECT
public:
    explicit TDlgSuchen(QWidget* parent = nullptr);

    QLineEdit* Field() const { return field_; }
    QPushButton* SearchButton() const { return search_; }
    // Selects and shows the next match; false when none is left.
    bool SearchNext();

private:
    QLineEdit* field_;
    QPushButton* search_;
    QLabel* label_;
    QLabel* hint_;
    size_t position_ = 0; // in ObjList
};
