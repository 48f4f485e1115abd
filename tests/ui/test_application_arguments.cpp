// What the application object is given: the program's name alone, plus the
// FreeType font engine on Windows unless the user chose a platform; and the
// table file named on the command line.
#include <QtTest>

#include "ui/application_arguments.h"

// Checks how the argument vector is built from the program name and two flags, and how a table
// file is picked out of the command line. Qt Test runs arguments and tableFile once for each row
// that the slot with the same name plus _data supplies. The rows hold the rules as input and
// expected output, so a new case normally needs only a new row.
class ApplicationArgumentsTest : public QObject {
    Q_OBJECT

private slots:
    void arguments_data() {
        QTest::addColumn<bool>("onWindows");
        QTest::addColumn<bool>("platformChosenByUser");
        QTest::addColumn<QStringList>("expected");
        const QStringList nameOnly{QStringLiteral("tarvex.exe")};
        // Of the four flag combinations only this one expects more than the name. The option and
        // its value are separate entries, so argc() is 3 here.
        QTest::newRow("windows takes the freetype engine")
            << true << false
            << QStringList{QStringLiteral("tarvex.exe"), QStringLiteral("-platform"),
                           QStringLiteral("windows:fontengine=freetype")};
        QTest::newRow("windows keeps the user's QT_QPA_PLATFORM") << true << true << nameOnly;
        QTest::newRow("elsewhere the name alone") << false << false << nameOnly;
        QTest::newRow("elsewhere with the user's platform") << false << true << nameOnly;
    }

    void arguments() {
        QFETCH(bool, onWindows);
        QFETCH(bool, platformChosenByUser);
        QFETCH(QStringList, expected);
        tarvex::ui::ApplicationArguments arguments("tarvex.exe", onWindows, platformChosenByUser);
        QStringList actual;
        for (int i = 0; i < arguments.argc(); ++i) actual << QString::fromUtf8(arguments.argv()[i]);
        QCOMPARE(actual, expected);
        QCOMPARE(arguments.argv()[arguments.argc()], nullptr);  // as a C main() gets it
    }

    void tableFile_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");  // empty: none
        QTest::newRow("none") << QStringList() << QString();
        QTest::newRow("a file") << QStringList{"boxes.csv"} << "boxes.csv";
        QTest::newRow("options passed over")
            << QStringList{"--unknown", "-x", "книга.xlsx"} << "книга.xlsx";
        // Here "windows" is consumed as the value of -style. In the row above, the unknown -x
        // consumes nothing, so the name after it is the table.
        QTest::newRow("a Qt option's value is no table")
            << QStringList{"-style", "windows", "--unknown-option"} << QString();
        QTest::newRow("after a Qt option's value")
            << QStringList{"-platform", "xcb", "boxes.csv"} << "boxes.csv";
        QTest::newRow("the first of two") << QStringList{"a.csv", "b.csv"} << "a.csv";
        QTest::newRow("after --, a dash too") << QStringList{"--", "-a.csv"} << "-a.csv";
        QTest::newRow("standard input is no table") << QStringList{"-"} << QString();
    }

    void tableFile() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        std::vector<std::string> utf8;
        // toStdString() encodes as UTF-8 and fromStdString() decodes it again, so the Cyrillic
        // file name survives the round trip.
        for (const QString& argument : arguments) utf8.push_back(argument.toStdString());
        const std::optional<std::string> found = tarvex::ui::TableFileArgument(utf8);
        // An absent result is turned into an empty string, which is how the rows write "none".
        QCOMPARE(found ? QString::fromStdString(*found) : QString(), file);
    }

    // A null name must still leave one usable entry in argv.
    void missingProgramNameGetsOne() {
        tarvex::ui::ApplicationArguments arguments(nullptr, false, false);
        QCOMPARE(arguments.argc(), 1);
        QCOMPARE(QString::fromUtf8(arguments.argv()[0]), QStringLiteral("tarvex"));
    }
};

QTEST_GUILESS_MAIN(ApplicationArgumentsTest)
#include "test_application_arguments.moc"
