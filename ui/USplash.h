#pragma once

#include <QDialog>

class QLabel;
class QTimer;

// The splash screen: a borderless window that shows one picture and closes
// itself with the result 1 on the first tick of its timer, 2500 ms after it
// was created. The user cannot dismiss it.
class TForm1 : public QDialog {
    Q_OBJECT

public:
    static constexpr int kClientWidth = 801;
    static constexpr int kClientHeight = 508;
    static constexpr int kShowTimeMs = 2500;

    explicit TForm1(QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;
    QTimer* Timer1 = nullptr;

    void FormShow();
    void Timer1Timer();

public slots:
    // Escape and the window manager's close request end up here: ignored.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};
