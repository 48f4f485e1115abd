#include "ui/splash_screen.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include "ui/picture_loading.h"

SplashScreen::SplashScreen(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Form1"));
    setModal(true);
    // Hiding the splash, while the main window is not shown yet, must not
    // count as closing the program's last window.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(kClientWidth, kClientHeight);

    QPalette background = palette();
    background.setColor(QPalette::Window, background.color(QPalette::Button));
    setPalette(background);
    setAutoFillBackground(true);

    // The face shows no text; a metric-compatible face at the same pixel height.
    QFont face(QStringLiteral("Liberation Sans"));
    face.setPixelSize(11);
    setFont(face);

    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("Image1"));
    picture_->setGeometry(0, 0, kClientWidth, kPictureHeight);
    picture_->setScaledContents(true);
    // Decoded once, here, and scaled down once, so showing it costs nothing.
    const QImage picture = tarvex::ui::ToQImage(tarvex::ui::LoadSplashPicture());
    if (!picture.isNull()) {
        picture_->setPixmap(QPixmap::fromImage(picture.scaled(
            picture_->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    }

    if (const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - kClientWidth) / 2,
             area.y() + (area.height() - kClientHeight) / 2);
    }

    // The timer counts from creation; showing the window does not restart it.
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setSingleShot(true);
    // A coarse timer may fire up to 5 % early (about 125 ms here); the
    // picture must stay its full time.
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setInterval(kShowTimeMs);
    connect(timer_, &QTimer::timeout, this, &SplashScreen::finish);
    timer_->start();
}

void SplashScreen::finish() {
    timer_->stop();
    done(1);
}

void SplashScreen::reject() {}

void SplashScreen::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Showing enables the timer; an enabled timer keeps its count.
    if (!timer_->isActive()) {
        timer_->start();
    }
}

void SplashScreen::keyPressEvent(QKeyEvent* event) { event->accept(); }

void SplashScreen::closeEvent(QCloseEvent* event) { event->ignore(); }
