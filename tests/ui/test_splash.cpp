// The real splash screen: its picture and look, and that it closes itself
// after its 2.5 seconds with the result 1 while the user cannot dismiss it,
// however the program shows it.
#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include "ui/splash_screen.h"

class SplashTest : public QObject {
    Q_OBJECT

private slots:
    void lookAndTimer() {
        SplashScreen splash;
        QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(!splash.testAttribute(Qt::WA_QuitOnClose));
        QCOMPARE(splash.size(), QSize(801, 508));
        QCOMPARE(splash.picture()->geometry(), QRect(0, 0, 801, 505));
        // The picture is made at the size it is shown: nothing is scaled.
        QCOMPARE(splash.picture()->pixmap().size(), QSize(801, 505));
        QVERIFY(!splash.picture()->hasScaledContents());
        QCOMPARE(splash.palette().color(QPalette::Window),
                 splash.palette().color(QPalette::Button));
        QVERIFY(splash.timer()->isSingleShot());
        QCOMPARE(splash.timer()->interval(), 2500);
        // Qt's default coarse timer may tick up to 125 ms before its time.
        QCOMPARE(splash.timer()->timerType(), Qt::PreciseTimer);
        QVERIFY(splash.timer()->isActive());  // counting from creation
    }

    void compiledInPictureIsTheSplashFile() {
        // The build turns splash.png into the pixels the program shows: the
        // same picture, pixel for pixel, at the size it is shown.
        const QImage compiledIn = tarvex::ui::LoadSplashPicture();
        QCOMPARE(compiledIn.size(), QSize(801, 505));
        QCOMPARE(compiledIn.format(), QImage::Format_RGB32);
        const QImage file(QStringLiteral(TARVEX_SOURCE_DIR "/assets/splash.png"));
        QVERIFY(!file.isNull());
        QCOMPARE(compiledIn, file.convertToFormat(QImage::Format_RGB32));
    }

    void staysItsFullTimeHoweverShown_data() {
        QTest::addColumn<bool>("showFirst");  // as the program does: on screen at once
        QTest::addColumn<int>("busyMs");      // work done before waiting, no events handled
        QTest::newRow("modal at once") << false << 0;
        QTest::newRow("shown first, waited for at once") << true << 0;
        QTest::newRow("shown first, a busy second, then waited for") << true << 1000;
    }

    void staysItsFullTimeHoweverShown() {
        QFETCH(bool, showFirst);
        QFETCH(int, busyMs);
        QElapsedTimer sinceCreation;
        sinceCreation.start();
        SplashScreen splash;
        if (showFirst) {
            splash.showNow();
            QVERIFY(splash.isVisible());
            QVERIFY(splash.windowHandle()->isExposed());
            QVERIFY(splash.picture()->isVisible());
        }
        QTest::qSleep(busyMs);
        QCOMPARE(splash.waitUntilClosed(), 1);
        QVERIFY2(sinceCreation.elapsed() >= 2499,
                 qPrintable(QString::number(sinceCreation.elapsed())));
        QVERIFY(!splash.isVisible());
    }

    void waitingAfterItClosedReturnsAtOnce() {
        SplashScreen splash;
        splash.showNow();
        QTRY_VERIFY_WITH_TIMEOUT(!splash.isVisible(), 10000);
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(splash.waitUntilClosed(), 1);
        QVERIFY(!splash.isVisible());
        QVERIFY(waited.elapsed() < 1000);  // not shown again for a second round
    }

    void showingDoesNotRestartTheCount() {
        SplashScreen splash;
        QTest::qWait(1000);
        splash.show();
        QVERIFY(splash.timer()->isActive());
        // The count began at creation; being shown later does not reset it
        // (a restart would leave about 2500 ms; timers may run a little early).
        QVERIFY2(splash.timer()->remainingTime() <= 2000,
                 qPrintable(QString::number(splash.timer()->remainingTime())));
        splash.timer()->stop();
    }

    void closesItselfAndCannotBeDismissed() {
        QElapsedTimer sinceCreation;
        sinceCreation.start();
        SplashScreen splash;
        // The timer is already counting here; it must not tick before its
        // full 2500 ms (a coarse timer would, for about a third of start times).
        QElapsedTimer sinceTimerStart;
        sinceTimerStart.start();

        bool stillShownAfterAttempts = false;
        bool pictureShown = false;
        QTimer::singleShot(300, &splash, [&] {
            pictureShown = splash.picture()->isVisible();
            QTest::keyClick(&splash, Qt::Key_Escape);
            QTest::mouseClick(&splash, Qt::LeftButton, {}, QPoint(400, 250));
            QTest::mouseClick(splash.picture(), Qt::LeftButton, {}, QPoint(10, 10));
            splash.close();
            splash.reject();
            stillShownAfterAttempts = splash.isVisible();
        });
        const int result = splash.exec();

        QCOMPARE(result, 1);
        QVERIFY(stillShownAfterAttempts);
        QVERIFY(pictureShown);
        // A lower bound only: the splash must not go before its time.
        QVERIFY2(sinceCreation.elapsed() >= 2450,
                 qPrintable(QString::number(sinceCreation.elapsed())));
        QVERIFY2(sinceTimerStart.elapsed() >= 2499,
                 qPrintable(QString::number(sinceTimerStart.elapsed())));
        QVERIFY(!splash.timer()->isActive());
        QVERIFY(!splash.isVisible());
    }
};

QTEST_MAIN(SplashTest)
#include "test_splash.moc"
