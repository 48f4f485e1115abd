// The report's texts from the clock: the date line and the default file name.
#include <string>

#include <gtest/gtest.h>
#include <QDateTime>
#include <QLocale>

#include "report/report_date.h"

namespace tarvex {
namespace {

// Checks the default file name and the date line made from a given time, and the helper that
// strips the time zone from a time format. Times and locales are passed in as arguments, so the
// results do not hang on the clock or the user's settings. The table of locales covers the
// finished text, while the last test feeds format strings to RemoveZoneFields directly.
TEST(ReportDateTime, FileNameUsesFourDigitYearAnd24HourClock) {
    EXPECT_EQ(ReportDefaultFileName(QDateTime(QDate(2024, 1, 31), QTime(14, 23, 5))),
              "tarvex_20240131_142305.pdf");
    // A year below 1000 is filled up to four digits, 987 to 0987, which keeps the name's parts at
    // fixed widths.
    EXPECT_EQ(ReportDefaultFileName(QDateTime(QDate(987, 3, 4), QTime(0, 0, 0))),
              "tarvex_09870304_000000.pdf");
}

struct DateCase {
    const char* name;
    QLocale locale;
    QDateTime when;
    const char* expected;
};

void PrintTo(const DateCase& row, std::ostream* out) { *out << row.name; }

class ReportDateText : public ::testing::TestWithParam<DateCase> {};

// toStdString gives UTF-8, so the comparison covers every byte, separators and spaces included.
TEST_P(ReportDateText, ShortDateThenLongTimeWithoutZone) {
    EXPECT_EQ(ReportDateTimeText(GetParam().when, GetParam().locale).toStdString(),
              GetParam().expected);
}

const QLocale kRussian(QLocale::Russian, QLocale::Russia);
const QLocale kUs(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);
const QLocale kBelarusian(QLocale::Belarusian, QLocale::Belarus);
// Uzbek is written in more than one script, so the script is named as well as the country.
const QLocale kUzbek(QLocale::Uzbek, QLocale::LatinScript, QLocale::Uzbekistan);

// At exactly 00:00:00 the time is left out and the date stands alone; one second later it is back,
// as 00:00:01. Day order, year digits and the 12- or 24-hour clock follow the locale: the same
// afternoon is "31.01.2024 14:23:05" in Russian and "1/31/24 2:23:05 PM" in US English.
INSTANTIATE_TEST_SUITE_P(
    Locales, ReportDateText,
    ::testing::Values(
        DateCase{"RussianAfternoon", kRussian, QDateTime(QDate(2024, 1, 31), QTime(14, 23, 5)),
                 "31.01.2024 14:23:05"},
        DateCase{"RussianMidnight", kRussian, QDateTime(QDate(2024, 1, 31), QTime(0, 0, 0)),
                 "31.01.2024"},
        DateCase{"RussianSecondAfterMidnight", kRussian,
                 QDateTime(QDate(2024, 1, 31), QTime(0, 0, 1)), "31.01.2024 00:00:01"},
        DateCase{"UsAfternoon", kUs, QDateTime(QDate(2024, 1, 31), QTime(14, 23, 5)),
                 "1/31/24 2:23:05 PM"},
        DateCase{"GermanMorning", kGerman, QDateTime(QDate(2024, 3, 5), QTime(9, 8, 7)),
                 "05.03.24 09:08:07"},
        DateCase{"CAfternoon", QLocale::c(), QDateTime(QDate(2024, 1, 31), QTime(14, 23, 5)),
                 "31 Jan 2024 14:23:05"},
        DateCase{"CMidnight", QLocale::c(), QDateTime(QDate(2024, 1, 31), QTime(0, 0, 0)),
                 "31 Jan 2024"},
        // Zone formats "HH:mm:ss, t" and "HH:mm:ss (t)": nothing of the zone is left.
        DateCase{"BelarusianAfternoon", kBelarusian,
                 QDateTime(QDate(2024, 1, 31), QTime(14, 23, 5)), "31.01.24 14:23:05"},
        DateCase{"UzbekAfternoon", kUzbek, QDateTime(QDate(2024, 1, 31), QTime(14, 23, 5)),
                 "31/01/24 14:23:05"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ReportDateTime, TimeFormatDropsZoneButKeepsQuotedLetters) {
    // An unquoted t is Qt's time zone field. The space next to it goes too, whether the field ends
    // the format or, as in the next case, begins it.
    EXPECT_EQ(RemoveZoneFields("HH:mm:ss t"), "HH:mm:ss");
    EXPECT_EQ(RemoveZoneFields("tttt h:mm:ss AP"), "h:mm:ss AP");
    // Text in single quotes is literal in a Qt format, so the t of 'at' stays while the last t
    // goes.
    EXPECT_EQ(RemoveZoneFields("HH'h'mm 'at' ss t"), "HH'h'mm 'at' ss");
    EXPECT_EQ(RemoveZoneFields("HH:mm:ss"), "HH:mm:ss");
    // The zone's brackets and separator go with it.
    EXPECT_EQ(RemoveZoneFields("H:mm:ss (t)"), "H:mm:ss");
    EXPECT_EQ(RemoveZoneFields("Bh:mm:ss [t]"), "Bh:mm:ss");
    EXPECT_EQ(RemoveZoneFields("'Klock' H.mm:ss (t)"), "'Klock' H.mm:ss");
    EXPECT_EQ(RemoveZoneFields("HH:mm:ss, t"), "HH:mm:ss");
    // Brackets, t and comma are all inside the quotes here, so not even the punctuation may be
    // touched.
    EXPECT_EQ(RemoveZoneFields("H:mm:ss '(t),'"), "H:mm:ss '(t),'");
}

}  // namespace
}  // namespace tarvex
