#pragma once
// The external object's property dialog: the object's name and the file it
// comes from. A loaded file is read at once (its information text is shown)
// and only OK hands its content to the block.

#include "blocks/periph/OExtObjFile.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TOBauteil;
class TOExtObj;

class TDlgExtObj : public QDialog {
    Q_OBJECT
public:
    explicit TDlgExtObj(TOExtObj& block, QWidget* parent = nullptr);

    // Reads an external-object file as the Load button does after its file
    // dialog; a damaged file is reported and changes nothing.
    bool LoadFile(const QString& path);

    QLineEdit* Edit1;
    QPushButton* Button3;
    QPlainTextEdit* Memo1;

public slots:
    void accept() override;

private:
    void ChooseFile();
    void ShowInfo(const std::vector<std::string>& lines);

    TOExtObj& block_;
    std::optional<TExtObjContent> loaded_;
    QString loadedPath_;
};

// Shows the dialog for an external object; true when closed with OK.
bool EditExtObj(TOBauteil& element, QWidget* owner);
