#pragma once
// The outside programs: the assembler, the linker beside it and an optional
// IDE command. OK stores them with the tool list in section "Tools".

#include <QDialog>
#include <QString>

class QLineEdit;

// The linker that belongs to assembler: gplink in the assembler's folder.
QString LinkerBesideAssembler(const QString& assembler);

class TDlgProgs : public QDialog {
    Q_OBJECT
public:
    explicit TDlgProgs(QWidget* parent = nullptr);

    // Stores what the dialog shows; a settings file that refuses it keeps the dialog open.
    void accept() override;

    QLineEdit* Assembler() const { return assembler_; }
    QLineEdit* Linker() const { return linker_; }
    QLineEdit* Ide() const { return ide_; }
    // Takes assembler as the browse button's choice; the linker follows it.
    void TakeAssembler(const QString& assembler);


private:
    void Browse(QLineEdit* field);

    QLineEdit* assembler_;
    QLineEdit* linker_;
    QLineEdit* ide_;
};
