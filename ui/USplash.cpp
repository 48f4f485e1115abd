#include "ui/USplash.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include "ui/PictureLoading.h"

TForm1::TForm1(QWidget* parent)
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

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 801, 505);
    Image1->setScaledContents(true);
    // Decoded once, here, and scaled down once, so showing it costs nothing.
    const QImage picture = tarvex::ui::ToQImage(tarvex::ui::LoadSplashPicture());
    if (!picture.isNull()) {
        Image1->setPixmap(QPixmap::fromImage(picture.scaled(
            Image1->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    }

    if (const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - kClientWidth) / 2,
             area.y() + (area.height() - kClientHeight) / 2);
    }

    // The timer counts from creation; showing the window does not restart it.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    // A coarse timer may fire up to 5 % early (about 125 ms here); the
    // picture must stay its full time.
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(kShowTimeMs);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    Timer1->start();
}

void TForm1::FormShow() {
    // Enabling an enabled timer leaves its count alone.
    if (!Timer1->isActive()) {
        Timer1->start();
    }
}

void TForm1::Timer1Timer() {
    Timer1->stop();
    done(1);
}

void TForm1::reject() {}

void TForm1::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TForm1::keyPressEvent(QKeyEvent* event) { event->accept(); }

void TForm1::closeEvent(QCloseEvent* event) { event->ignore(); }
