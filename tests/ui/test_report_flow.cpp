// "Отчет PDF": the calculation, the save dialog, the page content and the
// file, all through the fake services (no real dialog or viewer).
#include <memory>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QAction>

#include "report/report_page.h"
#include "tests/ui/fake_window_services.h"
#include "ui/stack_spinner.h"
#include "ui/main_window.h"
#include "ui/main_window_report.h"

namespace {

// Drives the report and the calculation note from the main window's controls and checks what the
// user would get: messages, the proposed file name, the written PDF and the lines of the page. The
// fake services answer the save dialog with saveFileName and record each request, so a test sets
// the answer first, presses the button and then reads the records. Both documents share one
// course: calculate, ask for a name, write, open a viewer. The page's wording is read straight
// from GatherReportContent, and installed PDF tools look into the files.
QString Line(const tarvex::ReportPageContent& content, int number) {
    // Title, date and the first heading come before line 1; the second heading before line 10.
    const auto index = static_cast<std::size_t>(number <= 9 ? number + 2 : number + 3);
    return QString::fromStdString(tarvex::ReportLines(content).at(index).text);
}

// Returns everything the tool printed and puts its exit code in `exitCode`, which must not be
// null. A crash is given as −1, because the process then has no meaningful code of its own.
QString RunTool(const QString& program, const QStringList& arguments, int* exitCode) {
    QProcess process;
    // Joins error output to normal output, so a failed check can print the tool's complaint.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.waitForFinished(30000);
    *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAll());
}

}  // namespace

// Builds its own window, fake services and temporary folder for every test and data row, so
// records, typed values and files never carry over.
class TestReportFlow : public QObject {
    Q_OBJECT

private slots:
    // The expected page texts use the decimal comma, as in "1,86".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void init() {
        services_ = std::make_unique<FakeWindowServices>();
        window_ = std::make_unique<MainWindow>(*services_);
        // Drops whatever building the window recorded, so that counts such as nowCalls start from
        // the test's own action.
        services_->clearRecords();
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    void cleanup() {
        // The window was given the services by reference, so it goes first. Deleting the
        // QTemporaryDir removes the folder and the files in it.
        window_.reset();
        services_.reset();
        dir_.reset();
    }

    void calculationErrorShowsNoDialog() {
        window_->widthEdit()->setText(QStringLiteral("abc"));
        // An answer is ready on purpose: if the error didn't stop the flow, a file would appear
        // and the checks below would catch it.
        services_->saveFileName = dir_->filePath(QStringLiteral("never.pdf"));
        window_->reportButton()->click();

        QCOMPARE(services_->errors,
                 QStringList{QStringLiteral("'abc' is not a valid floating point value.")});
        QVERIFY(services_->saveRequests.isEmpty());
        QVERIFY(services_->openedFiles.isEmpty());
        QVERIFY(!QFileInfo::exists(dir_->filePath(QStringLiteral("never.pdf"))));
        // The label still shows the window's start text, so the failed calculation wrote no force.
        QCOMPARE(window_->forceValue()->text(), QStringLiteral("0"));
    }

    void cancelWritesNothingButKeepsTheNewResults() {
        // No file name means that the user cancelled the save dialog.
        services_->saveFileName = std::nullopt;
        window_->reportButton()->click();

        QCOMPARE(services_->saveRequests.size(), 1);
        const FakeWindowServices::SaveRequest& request = services_->saveRequests.constFirst();
        QCOMPARE(request.parent, window_.get());
        QCOMPARE(request.title, QStringLiteral("Сохранить отчет PDF"));
        QCOMPARE(request.filter, QStringLiteral("PDF файлы (*.pdf)"));
        QCOMPARE(request.defaultSuffix, QStringLiteral("pdf"));
        // The time part comes from the fake clock, 31.01.2024 14:23:05, so the name is the same on
        // every run.
        QCOMPARE(request.initialName, QStringLiteral("tarvex_20240131_142305.pdf"));
        QVERIFY(services_->errors.isEmpty());
        QVERIFY(services_->openedFiles.isEmpty());
        QVERIFY(QDir(dir_->path()).isEmpty());
        // The calculation comes before the save dialog, so its results stay in the window after a
        // cancel; "0" and "-" are the texts before any calculation.
        QVERIFY(window_->forceValue()->text() != QStringLiteral("0"));
        QVERIFY(window_->gradeValue()->text() != QStringLiteral("-"));
    }

    void chosenPathIsWrittenCheckedAndOpened() {
        // The name has Cyrillic letters and a space, so the path must get through writing and
        // opening unaltered.
        const QString path = dir_->filePath(QStringLiteral("отчет 1.pdf"));
        services_->saveFileName = path;
        window_->reportButton()->click();

        QVERIFY2(services_->errors.isEmpty(), qPrintable(services_->errors.join('\n')));
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(services_->openedFiles, QStringList{path});
        QVERIFY(services_->infos.isEmpty());
        // Once for the proposed name, once for the date line after the dialog.
        QCOMPARE(services_->nowCalls, 2);

        const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
        const QString pdfimages = QStandardPaths::findExecutable(QStringLiteral("pdfimages"));
        // The file and the service records have been checked by now; what is left needs the two
        // tools.
        if (qpdf.isEmpty() || pdfimages.isEmpty()) QSKIP("qpdf or pdfimages is not installed");
        int exitCode = 0;
        const QString check = RunTool(qpdf, {QStringLiteral("--check"), path}, &exitCode);
        // qpdf returns a nonzero code for warnings as well as for errors, so either fails the test
        // and its output is printed.
        QVERIFY2(exitCode == 0, qPrintable(check));
        const QString list = RunTool(pdfimages, {QStringLiteral("-list"), path}, &exitCode);
        QCOMPARE(exitCode, 0);
        const QStringList rows = list.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), 3);  // two header rows, one image
        // simplified() reduces the padding between columns to single spaces, so each index is a
        // column of pdfimages -list: 3 width, 4 height, 5 colour, 8 encoding.
        const QStringList image = rows.at(2).simplified().split(u' ');
        QCOMPARE(image.at(3), QStringLiteral("595"));
        QCOMPARE(image.at(4), QStringLiteral("842"));
        QCOMPARE(image.at(5), QStringLiteral("rgb"));
        QCOMPARE(image.at(8), QStringLiteral("jpeg"));
    }

    void reportNoViewerCouldOpenNamesTheSavedFile() {
        const QString path = dir_->filePath(QStringLiteral("отчет.pdf"));
        services_->saveFileName = path;
        // The viewer fails to start after the file is written. That is told as information and not
        // as an error, and the message gives the path so the user can find the file.
        services_->openFileSucceeds = false;
        window_->reportButton()->click();

        QVERIFY(services_->errors.isEmpty());
        // The attempt is recorded even though it fails.
        QCOMPARE(services_->openedFiles, QStringList{path});
        QCOMPARE(services_->infos,
                 QStringList{QStringLiteral("Отчет сохранен в файл\n") + path +
                             QStringLiteral("\n\nНе удалось запустить программу просмотра PDF. "
                                            "Откройте файл вручную.")});
        QVERIFY(QFileInfo(path).size() > 0);
    }

    void unwritablePathShowsTheWriterMessage() {
        // The folder "missing" doesn't exist, and the flow must not create it.
        const QString path = dir_->filePath(QStringLiteral("missing/report.pdf"));
        services_->saveFileName = path;
        window_->reportButton()->click();

        // The writer's message, and the full stop the error box adds after the system text.
        QCOMPARE(services_->errors, QStringList{QStringLiteral("Cannot create file \"") + path +
                                                QStringLiteral("\". No such file or directory.")});
        QVERIFY(services_->openedFiles.isEmpty());
        QVERIFY(!QFileInfo::exists(path));
    }

    void stackCountPrintedIsTheOneCalculated() {
        window_->stackEdit()->setText(QStringLiteral("150"));
        // 150 is not taken over by the spinner, which stays at 8. The page prints the spinner's
        // position and not the text of the field, so it can't show a count the calculation didn't
        // use.
        QCOMPARE(window_->stackSpinner()->position(), 8);
        const tarvex::ReportPageContent content =
            GatherReportContent(*window_, services_->fixedNow);
        QCOMPARE(Line(content, 5), QStringLiteral("Число ящиков в штабеле, шт: 8"));

        // 12 is accepted, so the field and the spinner agree again and the line follows.
        window_->stackEdit()->setText(QStringLiteral("12"));
        QCOMPARE(Line(GatherReportContent(*window_, services_->fixedNow), 5),
                 QStringLiteral("Число ящиков в штабеле, шт: 12"));
    }

    void pageReadsTheWindowAfterTheCalculation() {
        // The leading space doesn't stop the calculation, and the page prints the field as typed,
        // hence two spaces in "мм:  300" below.
        window_->lengthEdit()->setText(QStringLiteral(" 300"));
        // Humidity has to be clicked first: the product load box disables it, and click() on a
        // disabled button does nothing.
        window_->humidityBox()->click();
        window_->productLoadBox()->click();
        QVERIFY(!window_->humidityBox()->isEnabled());
        // Cancelling the save gives a finished calculation without a file, which is all this test
        // needs.
        services_->saveFileName = std::nullopt;
        window_->reportButton()->click();
        QVERIFY(services_->errors.isEmpty());

        const tarvex::ReportPageContent content =
            GatherReportContent(*window_, services_->fixedNow);
        QCOMPARE(Line(content, 1), QStringLiteral("Длина гофроящика, мм:  300"));
        QCOMPARE(
            Line(content, 6),
            QStringLiteral("Расчетный коэффициент K: Продукция воспринимает нагрузку штабеля"));
        // The humidity box is disabled by now but still ticked, and the page goes by the tick.
        QCOMPARE(Line(content, 7), QStringLiteral("K0: 1,86 (влажность 75-80%)"));
        QCOMPARE(Line(content, 9), QStringLiteral("Тип гофрокартона: Трехслойный"));
        QCOMPARE(Line(content, 10),
                 QStringLiteral("Усилие сопротивления сжатию ящика: не проводится"));
        QCOMPARE(Line(content, 11),
                 QStringLiteral("Масса груза при штабелировании: не проводится"));
        QCOMPARE(
            Line(content, 12),
            QStringLiteral("Сопротивление торцевому сжатию: не требуется для выбранного сценария"));
        QVERIFY(!content.banner.isNull());
    }

    // The calculation note: the same steps as the report, its own dialog
    // texts and proposed name.
    void noteAfterCalculationErrorShowsNoDialog() {
        window_->widthEdit()->setText(QStringLiteral("abc"));
        services_->saveFileName = dir_->filePath(QStringLiteral("never.pdf"));
        window_->noteAction()->trigger();

        QCOMPARE(services_->errors,
                 QStringList{QStringLiteral("'abc' is not a valid floating point value.")});
        QVERIFY(services_->saveRequests.isEmpty());
        QVERIFY(services_->openedFiles.isEmpty());
        // The folder must hold nothing at all, which would also catch a file under another name.
        QVERIFY(QDir(dir_->path()).isEmpty());
    }

    void noteCancelWritesNothing() {
        services_->saveFileName = std::nullopt;
        window_->noteAction()->trigger();

        QCOMPARE(services_->saveRequests.size(), 1);
        const FakeWindowServices::SaveRequest& request = services_->saveRequests.constFirst();
        QCOMPARE(request.parent, window_.get());
        QCOMPARE(request.title, QStringLiteral("Сохранить расчетную записку PDF"));
        QCOMPARE(request.filter, QStringLiteral("PDF файлы (*.pdf)"));
        QCOMPARE(request.defaultSuffix, QStringLiteral("pdf"));
        // The same clock as for the report, with a prefix of its own.
        QCOMPARE(request.initialName, QStringLiteral("zapiska_20240131_142305.pdf"));
        QVERIFY(services_->errors.isEmpty());
        QVERIFY(services_->openedFiles.isEmpty());
        QVERIFY(QDir(dir_->path()).isEmpty());
        // The grade for the window's start values: a cancelled note, too, leaves its calculation
        // in the window.
        QCOMPARE(window_->gradeValue()->text(), QStringLiteral("Т-24"));
    }

    void noteIsWrittenAndOpened() {
        const QString path = dir_->filePath(QStringLiteral("записка 1.pdf"));
        services_->saveFileName = path;
        window_->noteAction()->trigger();

        QVERIFY2(services_->errors.isEmpty(), qPrintable(services_->errors.join('\n')));
        QCOMPARE(services_->openedFiles, QStringList{path});
        QVERIFY(services_->infos.isEmpty());
        // Once for the proposed name, once for the date line after the dialog.
        QCOMPARE(services_->nowCalls, 2);
        // The note must be the one file in the folder, so a leftover temporary file fails the
        // test.
        QVERIFY(QDir(dir_->path()).entryList(QDir::Files) ==
                QStringList{QFileInfo(path).fileName()});

        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty()) QSKIP("pdftotext is not installed");
        int exitCode = 0;
        const QString text = RunTool(pdftotext, {path, QStringLiteral("-")}, &exitCode);
        QCOMPARE(exitCode, 0);
        // The force line can be followed by hand: 9,8 · 3 · 3 · 7 = 617,4. Its minus is the
        // typographic sign and not a hyphen, and the text has to match exactly.
        for (const QString& expected : {QStringLiteral("Дата формирования: 31.01.2024 14:23:05"),
                                        QStringLiteral("P = 9,8 · 3 · 1 · 3 · (8 − 1) = 617,4 Н"),
                                        QStringLiteral("Марка гофрокартона: Т-24")}) {
            QVERIFY2(text.contains(expected), qPrintable(expected));
        }
    }

    void noteNoViewerCouldOpenNamesTheSavedFile() {
        const QString path = dir_->filePath(QStringLiteral("записка.pdf"));
        services_->saveFileName = path;
        // As for the report, the saved note stays and an information message with its path takes
        // the place of an error.
        services_->openFileSucceeds = false;
        window_->noteAction()->trigger();

        QVERIFY(services_->errors.isEmpty());
        QCOMPARE(services_->infos,
                 QStringList{QStringLiteral("Расчетная записка сохранена в файл\n") + path +
                             QStringLiteral("\n\nНе удалось запустить программу просмотра PDF. "
                                            "Откройте файл вручную.")});
        QVERIFY(QFileInfo(path).size() > 0);
    }

    // The flow ends at the writer's error, so no viewer is started.
    void noteUnwritablePathShowsTheWriterMessage() {
        const QString path = dir_->filePath(QStringLiteral("missing/note.pdf"));
        services_->saveFileName = path;
        window_->noteAction()->trigger();

        QCOMPARE(services_->errors, QStringList{QStringLiteral("Cannot create file \"") + path +
                                                QStringLiteral("\". No such file or directory.")});
        QVERIFY(services_->openedFiles.isEmpty());
    }

    void dateLine_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("expected");
        // The time is left out just at 00:00:00. One second later it is back in full, with leading
        // zeros, which the third row pins.
        QTest::newRow("afternoon") << QDateTime(QDate(2024, 1, 31), QTime(14, 23, 5))
                                   << QStringLiteral("Дата формирования: 31.01.2024 14:23:05");
        QTest::newRow("midnight") << QDateTime(QDate(2024, 2, 1), QTime(0, 0, 0))
                                  << QStringLiteral("Дата формирования: 01.02.2024");
        QTest::newRow("one second after midnight")
            << QDateTime(QDate(2024, 2, 1), QTime(0, 0, 1))
            << QStringLiteral("Дата формирования: 01.02.2024 00:00:01");
    }

    void dateLine() {
        QFETCH(QDateTime, now);
        QFETCH(QString, expected);
        // The time is passed in directly, so no calculation or service clock takes part. Index 1
        // is the date line, right after the title.
        const auto lines = tarvex::ReportLines(GatherReportContent(*window_, now));
        QCOMPARE(QString::fromStdString(lines.at(1).text), expected);
        // The line keeps its height on the page whether or not it has a time part.
        QCOMPARE(lines.at(1).y, 128);
    }

private:
    // Members are destroyed in reverse order, so the window would go before the services here too,
    // as in cleanup().
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<FakeWindowServices> services_;
    std::unique_ptr<MainWindow> window_;
};

// Supplies main() with a QApplication, which the widgets need; the .moc include belongs to the
// Q_OBJECT class defined above.
QTEST_MAIN(TestReportFlow)
#include "test_report_flow.moc"
