#pragma once

#include <QDialog>

class QLabel;
class QTimer;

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

    explicit SplashScreen(QWidget* parent = nullptr);

    QLabel* picture() const { return picture_; }
    QTimer* timer() const { return timer_; }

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
};
