// Column names: the one matching rule, the catalogue of Russian names, and the
// header's faults worded in its language.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "table/column_names.h"
#include "table/columns.h"
#include "tests/table/case_name.h"

namespace tarvex::table {
namespace {

using Kind = ColumnMatch::Kind;

// kind, index and language are what MatchColumn should report. When kind is empty the other two
// are not looked at, so the rows for unknown columns leave them out.
struct MatchCase {
    const char* name;
    std::string field;
    std::optional<Kind> kind;  // nothing: not a known column
    int index = 0;
    Language language = Language::English;
};

class MatchColumnTest : public testing::TestWithParam<MatchCase> {};

// First compares whether there is a match at all; past that line both sides have one or neither
// has, and the early return keeps an empty match from being dereferenced.
TEST_P(MatchColumnTest, FindsTheColumnByTheRule) {
    const MatchCase& c = GetParam();
    const std::optional<ColumnMatch> match = MatchColumn(c.field);
    ASSERT_EQ(match.has_value(), c.kind.has_value());
    if (!match) return;
    EXPECT_EQ(match->kind, *c.kind);
    EXPECT_EQ(match->index, c.index);
    EXPECT_EQ(match->language, c.language);
}

constexpr Language kRu = Language::Russian;
constexpr Language kEn = Language::English;

// The index counts within its kind, so length, the name column and force are all 0 and differ by
// kind alone. Names are compared whole, after case, outer and repeated spaces, and a trailing unit
// are evened out: "Масса груза, кг" is output 1 although "Масса" is input 3, and "Длина ящика
// снаружи" matches nothing. A line break or a non-breaking space counts as a space, but a tab does
// not. The language is that of the matched name.
INSTANTIATE_TEST_SUITE_P(
    Names, MatchColumnTest,
    testing::Values(
        MatchCase{"EnglishKeyAnyCase", " LENGTH ", Kind::Input, 0, kEn},
        MatchCase{"EnglishKeyWithUnit", "mass (kg)", Kind::Input, 3, kEn},
        MatchCase{"ShortNameWithUnitAfterComma", "Длина, мм", Kind::Input, 0, kRu},
        MatchCase{"UnitInBracketsAndCase", "  МАССА   (кг) ", Kind::Input, 3, kRu},
        MatchCase{"NonBreakingSpacesAndLineBreak", "Масса\u00A0\u00A0брутто,\nкг", Kind::Input, 3,
                  kRu},
        MatchCase{"WindowCaption", "Масса брутто упаковки с продукцией, кг", Kind::Input, 3, kRu},
        MatchCase{"LengthOfTheBox", "Длина гофроящика, мм", Kind::Input, 0, kRu},
        MatchCase{"YoAsYe", "ЧИСЛО ЯЩИКОВ В ШТАБЕЛЁ, шт.", Kind::Input, 4, kRu},
        MatchCase{"HumidCaptionWithCoefficient", "Хранение при влажности 75-80% (K0=1,86)",
                  Kind::Input, 8, kRu},
        MatchCase{"HumidShort", "Влажность 75-80%", Kind::Input, 8, kRu},
        MatchCase{"Board", "Гофрокартон", Kind::Input, 5, kRu},
        MatchCase{"ProductLoadCaption", "Продукция воспринимает нагрузку штабеля", Kind::Input, 7,
                  kRu},
        MatchCase{"NameColumn", "Наименование", Kind::Name, 0, kRu},
        MatchCase{"ResultTitle", "Усилие, Н", Kind::Output, 0, kRu},
        MatchCase{"ResultTitleOnTwoLines", "Торцевое\nсжатие, кН/м", Kind::Output, 2, kRu},
        MatchCase{"StackMassIsNotTheMass", "Масса груза, кг", Kind::Output, 1, kRu},
        MatchCase{"MarginKey", "edge_crush_margin", Kind::Output, 11, kEn},
        MatchCase{"MarginTitle", "Наибольшая масса брутто, кг", Kind::Output, 8, kRu},
        MatchCase{"TabIsNoSpace", "length\t", std::nullopt},
        MatchCase{"UnknownColumn", "Заказчик", std::nullopt},
        MatchCase{"PartOfAName", "Длина ящика снаружи", std::nullopt}),
    CaseName<MatchCase>);

// The message is compared in full, so a change of wording in the table code has to be repeated
// here.
struct HeaderCase {
    const char* name;
    std::vector<std::string> header;
    std::string message;
};

class HeaderFaultTest : public testing::TestWithParam<HeaderCase> {};

// FromHeader should throw. FAIL records the failure and returns from the test, so it is not caught
// below; an exception of another type passes the handler and fails the test too.
TEST_P(HeaderFaultTest, IsWordedInTheHeadersLanguage) {
    const HeaderCase& c = GetParam();
    try {
        ColumnMap::FromHeader(c.header);
        FAIL() << "no error";
    } catch (const HeaderError& error) {
        EXPECT_EQ(std::string(error.what()), c.message);
    }
}

// The quoted names follow two patterns. A column named twice is given by its plain name in the
// header's language: "Длина, мм" and "length" are reported as 'Длина', and "Ошибка" beside "error"
// as 'error'. A wrong unit is reported with the header's field as written, 'Длина, см', so that
// the user can find it in the file.
INSTANTIATE_TEST_SUITE_P(
    Headers, HeaderFaultTest,
    testing::Values(
        HeaderCase{"EnglishMissingKeepsItsWords",
                   {"length", "width"},
                   "the header lacks the required columns height, mass"},
        HeaderCase{"RussianMissing",
                   {"Наименование", "Ширина, мм", "Высота, мм", "Масса брутто, кг"},
                   "в заголовке нет обязательного столбца: Длина"},
        HeaderCase{"SameFieldUnderTwoNames",
                   {"Длина, мм", "Ширина", "Высота", "Масса", "length"},
                   "столбец 'Длина' назван в заголовке дважды"},
        HeaderCase{"ResultColumnTwice",
                   {"length", "width", "height", "mass", "error", "Ошибка"},
                   "the header names the column 'error' twice"},
        HeaderCase{"SizeInAnotherUnit",
                   {"Длина, см", "Ширина", "Высота", "Масса"},
                   "в столбце 'Длина, см' единица 'см', а длина задается в мм (mm)"},
        HeaderCase{"MassInGrams",
                   {"length", "width", "height", "mass (g)"},
                   "the column 'mass (g)' gives its values in 'g', but mass is read in кг (kg)"}),
    CaseName<HeaderCase>);

// The length column alone decides: one Russian "Длина" outweighs three English names, and one
// English "length" outweighs three Russian ones, wherever it stands in the header.
TEST(ColumnMap, LanguageIsThatOfTheLengthColumn) {
    EXPECT_EQ(ColumnMap::FromHeader({"Длина", "width", "height", "mass"}).language(),
              Language::Russian);
    EXPECT_EQ(ColumnMap::FromHeader({"Ширина", "length", "Высота", "Масса"}).language(),
              Language::English);
    // Index gives the position in the header, counted from 0. Result columns are found under a
    // name of either language, so "Марка" at 4 and "max_stack" at 5 both count though the header
    // mixes the two.
    const ColumnMap columns =
        ColumnMap::FromHeader({"Длина", "Ширина", "Высота", "Масса", "Марка", "max_stack"});
    EXPECT_EQ(columns.Index(OutputColumn::Grade), 4u);
    EXPECT_EQ(columns.Index(OutputColumn::MaxStack), 5u);
    // A result column absent from the header gives an empty optional, which must not be confused
    // with position 0.
    EXPECT_FALSE(columns.Index(OutputColumn::Force));
}

// ParseFlag has three outcomes: true, false and nothing for an unknown word. Comparing with true
// or false checks the value as well; a bare truth test of the optional would accept a "no",
// because it too holds a value.
TEST(OptionValues, FlagsAndBoardTakeRussianWordsInAnyCase) {
    for (const char* yes : {"да", "ДА", " Да "}) EXPECT_EQ(ParseFlag(yes), true) << yes;
    for (const char* no : {"нет", "НЕТ"}) EXPECT_EQ(ParseFlag(no), false) << no;
    EXPECT_EQ(ParseFlag("ага"), std::nullopt);
    // Spellings with е and ё are equal, and case is folded for Cyrillic letters, which take two
    // bytes in UTF-8 and are untouched by ASCII lowercasing.
    for (const char* three : {"трехслойный", "трёхслойный", "ТРЁХСЛОЙНЫЙ", "Трехслойный"}) {
        EXPECT_EQ(ParseBoard(three), BoardType::ThreeLayer) << three;
    }
    EXPECT_EQ(ParseBoard("пятиСЛОЙНЫЙ"), BoardType::FiveLayer);
    EXPECT_EQ(ParseBoard("двухслойный"), std::nullopt);
}

}  // namespace
}  // namespace tarvex::table
