/*
 * Builds the borderless about box from the picture next to the program and a version label,
 * centred on the primary screen. It deletes itself on close, and DlgInfo points to the open box. A
 * single-shot timer closes it after SplashMs only when it is the splash; a mouse click closes it
 * at any time.
 */
#include "app/mainwindow/AboutBox.h"

#include "app/mainwindow/VersionLabel.h"
#include "app/platform/JpegImage.h"
#include "model/Paths.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

TDlgInfo* DlgInfo = nullptr;

QString AboutPicturePath() { return QString::fromStdString(ProgramFolder) + "Tovira.jpg"; }

TDlgInfo::TDlgInfo(bool closeByTimer, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog),
      picture_(new QLabel(this)),
      version_(new TVersionLabel(this)),
      timer_(new QTimer(this))
{
    setObjectName("DlgInfo");
    setAttribute(Qt::WA_DeleteOnClose);
    // The global points to the newest box; the destructor clears it only if it still points here.
    DlgInfo = this;

    const QImage image = LoadJpegFile(AboutPicturePath());
    // Without a readable picture, the name is shown as text instead.
    if (image.isNull())
        picture_->setText("Tovira");
    else
        picture_->setPixmap(QPixmap::fromImage(image));
    picture_->setAlignment(Qt::AlignCenter);
    version_->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(picture_);
    layout->addWidget(version_);
    adjustSize();
    // Centred after adjustSize, so the final size is used.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    timer_->setSingleShot(true);
    timer_->setInterval(SplashMs);
    connect(timer_, &QTimer::timeout, this, &QDialog::close);
    // The timer is always connected, but only the splash starts it.
    if (closeByTimer)
        timer_->start();
}

TDlgInfo::~TDlgInfo()
{
    if (DlgInfo == this)
        DlgInfo = nullptr;
}

void TDlgInfo::mousePressEvent(QMouseEvent*)
{
    close();
}
