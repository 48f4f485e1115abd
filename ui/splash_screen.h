#pragma once

#include <QDialog>
#include <QImage>

class QLabel;
class QTimer;

namespace tarvex::ui {

// The compiled-in splash picture, as it lies in the program: nothing is
// decoded or copied, and Qt's pixmap takes it as it is.
QImage LoadSplashPicture();

}  // namespace tarvex::ui

// The splash screen (object name "Form1"): a borderless window that shows
// one picture ("Image1") and closes itself with the result 1 when its timer
// ("Timer1") ticks, 2500 ms after the window was created. The user cannot
// dismiss it.
class SplashScreen : public QDialog {
    Q_OBJECT

public:
    static constexpr int kClientWidth = 801;
    static constexpr int kClientHeight = 508;
    static constexpr int kPictureHeight = 505;
    static constexpr int kShowTimeMs = 2500;

    // Shows the compiled-in picture.
    explicit SplashScreen(QWidget* parent = nullptr);
    // Shows `picture`, decoded beforehand (null: the background only).
    explicit SplashScreen(QImage picture, QWidget* parent = nullptr);

    // Shows the splash and returns once it is on screen and painted, so that
    // whatever the program builds next does not hold up its first picture.
    void showNow();
    // The modal display, until the timer has closed the splash; at once when
    // it has closed already. Returns the result, 1.
    int waitUntilClosed();

    QLabel* picture() const { return picture_; }
    QTimer* timer() const { return timer_; }

    // Shows the picture right after the window, which is then on screen.
    void setVisible(bool visible) override;

public slots:
    // Escape and the window manager's close request end up here: ignored.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The timer's tick: stop it and end the modal display with 1.
    void finish();

    QLabel* picture_ = nullptr;
    QTimer* timer_ = nullptr;
    bool closed_ = false;
};
