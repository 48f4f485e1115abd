#include "ui/splash_screen.h"

#include <utility>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "assets/splash_pixels.h"

namespace tarvex::ui {

QImage LoadSplashPicture() {
    return QImage(kSplashPixels, kSplashPixelsWidth, kSplashPixelsHeight,
                  static_cast<qsizetype>(kSplashPixelsWidth) * 4, QImage::Format_RGB32);
}

}  // namespace tarvex::ui

SplashScreen::SplashScreen(QWidget* parent)
    : SplashScreen(tarvex::ui::LoadSplashPicture(), parent) {}

SplashScreen::SplashScreen(QImage picture, QWidget* parent)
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
    // Shown only once the window itself is (setVisible): the first child
    // shown sets up the accessibility bridge, a session bus connection that
    // takes longer than the rest of the showing, and it must not hold up
    // the window's mapping. The window's first paint still has the picture.
    picture_->hide();
    // The picture is made at the size it is shown, so nothing is scaled;
    // another size is stretched to fit.
    if (!picture.isNull()) {
        picture_->setScaledContents(picture.size() != picture_->size());
        // Handed over, not copied: the raster becomes the pixmap as it is.
        picture_->setPixmap(QPixmap::fromImage(std::move(picture)));
    }

    if (const QScreen* screen =
            parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen()) {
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
    closed_ = true;
    done(1);
}

void SplashScreen::showNow() {
    show();
    // Until the server has mapped and exposed the window, it shows nothing;
    // once it is exposed, Qt has painted it. Bounded, should the server never
    // answer: the timer keeps counting regardless.
    QElapsedTimer waited;
    waited.start();
    while (!closed_ && !(windowHandle() != nullptr && windowHandle()->isExposed()) &&
           waited.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents |
                                        QEventLoop::ExcludeUserInputEvents);
    }
}

int SplashScreen::waitUntilClosed() {
    if (closed_) {
        return result();
    }
    return exec();
}

void SplashScreen::reject() {}

void SplashScreen::setVisible(bool visible) {
    QDialog::setVisible(visible);
    if (visible && isVisible() && picture_->isHidden()) {
        picture_->show();
    }
}

void SplashScreen::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Showing enables the timer; an enabled timer keeps its count.
    if (!timer_->isActive()) {
        timer_->start();
    }
}

void SplashScreen::keyPressEvent(QKeyEvent* event) { event->accept(); }

void SplashScreen::closeEvent(QCloseEvent* event) { event->ignore(); }
