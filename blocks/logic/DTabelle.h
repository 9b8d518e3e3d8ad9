#pragma once
// The table's property dialog: a grid of values in four number forms or the
// table as one text, loaded from and saved to text files.

#include "blocks/logic/OTabelleFile.h"

#include <QDialog>

class QButtonGroup;
class QLineEdit;
class QTableWidget;
class TOBauteil;

class TDlgTabelle : public QDialog {
    Q_OBJECT
public:
    explicit TDlgTabelle(TOTabelle& table, QWidget* parent = nullptr);

    QLineEdit* Edit1;          // name
    QLineEdit* EditLength;     // 1..2048
    QButtonGroup* DisplayGroup; // TTableDisplay
    QButtonGroup* TypeGroup;    // 0 8-bit, 1 16-bit
    QTableWidget* Grid;         // index, value
    QLineEdit* TextEdit;        // the text display

    // Reads the grid into the working entries and shows them in the chosen
    // display; false when a cell was no number (message 43, the entry is 0).
    bool Refresh();
    // The working copy, written back on OK.
    const TTableEntries& Entries() const { return entries_; }
    uint32_t Length() const { return length_; }

    // What "Load..." and "Save..." do with the chosen file.
    void LoadFile(const QString& path);
    void SaveFile(const QString& path);

public slots:
    void accept() override;

private:
    void LengthEdited(const QString& text);
    void TextEdited(const QString& text);
    void ShowDisplay();
    void FillRowsFromEntries(int first);
    bool Is16Bit() const;
    bool NameUnique(const std::string& name) const;

    TOTabelle& table_;
    TTableEntries entries_;
    uint32_t length_;
};

// Shows the dialog for a table; true when closed with OK.
bool EditTabelle(TOBauteil& element, QWidget* owner);
