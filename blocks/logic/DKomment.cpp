/*
 * Edits a comment's text and font. The dialog works on a copy of the comment's font, WorkingFont,
 * which the font and colour choosers change. Only accept copies the text and that font into the
 * comment and saves the font to the settings, so Cancel discards any font change. The helpers
 * convert between TCommentFont and QFont or QColor.
 */
#include "blocks/logic/DKomment.h"

#include "app/DialogSupport.h"
#include "app/FieldsFitFile.h"
#include "app/sheet/QtCanvas.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFont>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const TCaption commentCaption = {"Kommentar", "Comment", "Commento"};

// Packs red into bits 0–7, green into bits 8–15 and blue into bits 16–23; e.g. red 0x12, green
// 0x34, blue 0x56 give 0x563412.
TColor FromQColor(const QColor& color)
{
    return static_cast<TColor>(color.red()) | static_cast<TColor>(color.green()) << 8
         | static_cast<TColor>(color.blue()) << 16;
}

QFont ToQFont(const TCommentFont& font)
{
    QFont qfont(QString::fromStdString(font.Name));
    // A size below 1 is raised to 1 before Qt sees it.
    qfont.setPointSize(std::max(1, font.PointSize()));
    qfont.setBold(font.Style & fsBold);
    qfont.setItalic(font.Style & fsItalic);
    qfont.setUnderline(font.Style & fsUnderline);
    qfont.setStrikeOut(font.Style & fsStrikeOut);
    return qfont;
}

// Name, size and style of a chosen font; the colour stays.
void TakeQFont(TCommentFont& font, const QFont& qfont)
{
    font.Name = qfont.family().toStdString();
    // QFont reports a point size of -1 when the size was set in pixels, and then the old size is
    // kept.
    if (qfont.pointSize() > 0)
        font.SetPointSize(qfont.pointSize());
    font.Style = static_cast<uint8_t>((qfont.bold() ? fsBold : 0) | (qfont.italic() ? fsItalic : 0)
                                      | (qfont.underline() ? fsUnderline : 0) | (qfont.strikeOut() ? fsStrikeOut : 0));
}

// "-" and "_" alone stand for a whole line of them.
QString ExpandedLine(const QString& text)
{
    // Becomes MaxCommentLength copies of that character. Other text, including "--", is kept as
    // typed.
    if (text == "-" || text == "_")
        return QString(MaxCommentLength, text[0]);
    return text;
}

} // namespace

TDlgKommentar::TDlgKommentar(TOText& comment, QWidget* parent)
    : QDialog(parent), WorkingFont(comment.Font), comment_(comment)
{
    setObjectName("DlgKommentar");
    setWindowTitle(Text(commentCaption));
    auto* layout = new QVBoxLayout(this);

    Label1 = new QLabel(Text(commentCaption), this);
    layout->addWidget(Label1);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    // Label1 counts the characters once the text changes.
    Edit1->setAccessibleName(Text(commentCaption));
    // The limit is set before the text, so a longer stored text is cut to fit when shown.
    Edit1->setMaxLength(MaxCommentLength);
    Edit1->setText(QString::fromStdString(comment.Text));
    layout->addWidget(Edit1);
    // Label1 shows the caption until the first change; after that it shows e.g. "12/" followed by
    // MaxCommentLength.
    connect(Edit1, &QLineEdit::textChanged, this,
            [this](const QString& text) { Label1->setText(QString::number(text.size()) + "/" + QString::number(MaxCommentLength)); });

    Button1 = new QPushButton("&Font...", this);
    connect(Button1, &QPushButton::clicked, this, [this] { ChooseFont(); });
    layout->addWidget(Button1);

    auto* buttons = ButtonRow(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// The font dialog has no colour of its own: the colour is chosen after it.
void TDlgKommentar::ChooseFont()
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, ToQFont(WorkingFont), this);
    // Cancelling the font chooser also skips the colour chooser and leaves WorkingFont unchanged.
    if (!ok)
        return;
    TakeQFont(WorkingFont, chosen);
    const QColor color = QColorDialog::getColor(ToQColor(WorkingFont.Color), this);
    // A cancelled colour chooser gives an invalid colour, so the old colour stays while the new
    // font is kept.
    if (color.isValid())
        WorkingFont.Color = FromQColor(color);
}

void TDlgKommentar::accept()
{
    // A font's family name may be a localised one.
    if (!FieldsFitFile(*this) || !FieldFitsFile("Font", QString::fromStdString(WorkingFont.Name)))
        return;
    comment_.SetText(ExpandedLine(Edit1->text()).toStdString());
    comment_.Font = WorkingFont;
    // Saved to the settings only on OK, after the comment has taken the font.
    WorkingFont.ToSettings();
    QDialog::accept();
}

bool EditKommentar(TOBauteil& element, QWidget* owner)
{
    auto* comment = dynamic_cast<TOText*>(&element);
    if (!comment)
        return false;
    TDlgKommentar dialog(*comment, owner);
    return dialog.exec() == QDialog::Accepted;
}
