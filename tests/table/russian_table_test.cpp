// A table headed in Russian, and a table that holds the program's own output
// columns: the same results as English keys, messages in the header's
// language, and output columns written once, in their places.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "table/row_processor.h"
#include "tests/table/process_csv.h"
#include "tests/table/case_name.h"

namespace tarvex::table {
namespace {

// Runs tables with Russian headers, or with the program's own output columns already in them,
// through ProcessCsvStream and compares them with their English or first-run counterparts. Table
// pairs a header with the matching half of kRows, and Process returns the output and appends the
// outcomes on request; the decimal separator is a comma throughout. The copied outcomes keep their
// header and fields pointers, which must not be followed after the run, so the tests read just the
// texts. The message cases are used twice, under a Russian header and under an English one. The
// read-again tests feed an output back in and expect the same bytes.
std::string Process(const std::string& input, bool margins = false,
                    std::vector<RowOutcome>* outcomes = nullptr, bool russianMessages = false) {
    std::istringstream in(input);
    std::ostringstream out;
    ProcessOptions options;
    options.decimalSeparator = U',';
    options.margins = margins;
    options.russianMessages = russianMessages;
    if (outcomes != nullptr) {
        options.onRow = [outcomes](const RowOutcome& outcome) { outcomes->push_back(outcome); };
    }
    ProcessCsvStream(in, out, options);
    return out.str();
}

// The same boxes under English keys and under Russian names, with the values
// a Russian table holds (да/нет, board names in any case).
const std::string kRows[][2] = {
    {"300;200;100;3;8;0;0;0;0", "300;200;100;3;8;трёхслойный;нет;нет;нет"},
    {"400;300;250;15;12;1;0;0;1", "400;300;250;15;12;ПЯТИСЛОЙНЫЙ;нет;НЕТ;да"},
    {"380;250;180;18,5;8;1;0;1;0", "380;250;180;18,5;8;Пятислойный;0;Да;0"},
    {"450;300;250;6,5;5;0;1;0;0", "450;300;250;6,5;5;;да;;"},
};
// The trailing line break belongs to the constant, because Table puts the rows straight after it.
const std::string kEnglishHeader =
    "length;width;height;mass;stack;board;cutouts;product_load;humid\n";
// The titles vary on purpose in what the reader must see through: units after a comma or in
// parentheses, capitals, and a remark with a number in it. The column order is that of the English
// header, so the two halves of kRows line up.
const std::string kRussianHeader =
    "Длина, мм;Ширина (мм);ВЫСОТА;Масса брутто, кг;Число ящиков в штабеле, шт;"
    "Тип гофрокартона;Высеченные элементы;Продукция воспринимает нагрузку;"
    "Хранение при влажности 75-80% (K0=1,86)\n";

// The language is an index into the pairs of kRows, 0 for the English and 1 for the Russian
// values, and has to fit the header given.
std::string Table(const std::string& header, int language) {
    std::string table = header;
    for (const auto& row : kRows) table += row[language] + "\n";
    return table;
}

TEST(RussianHeader, GivesTheResultsOfEnglishKeysUnderRussianTitles) {
    std::vector<RowOutcome> english;
    std::vector<RowOutcome> russian;
    Process(Table(kEnglishHeader, 0), true, &english);
    const std::string output = Process(Table(kRussianHeader, 1), true, &russian);
    // The loop below indexes both vectors by one counter, so unequal sizes must end the test here.
    ASSERT_EQ(russian.size(), english.size());
    for (std::size_t i = 0; i < english.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(russian[i].error, "");
        // The list holds pointers to members, so each result text it names is compared, the
        // margins' texts included if they are in it.
        for (const auto text : kResultTexts) {
            EXPECT_EQ(russian[i].result.*text, english[i].result.*text);
        }
    }
    // The input titles come back exactly as typed, and the added ones are Russian because the
    // header is. The constant's line break is cut off so that the new titles can follow on the
    // same line.
    EXPECT_EQ(output.substr(0, output.find('\n') + 1),
              kRussianHeader.substr(0, kRussianHeader.size() - 1) +
                  ";Усилие, Н;Масса груза, кг;Торцевое сжатие, кН/м;Продавливание, МПа;"
                  "Разрыв, кН/м;Марка;Ошибка;Наибольший штабель, шт;"
                  "Наибольшая масса брутто, кг;Запас по продавливанию;Запас по разрыву;"
                  "Запас по торцевому сжатию\n");
}

// A row may stop early: the fields left out at its end are options, which then take their
// defaults.
struct MessageCase {
    const char* name;
    std::string row;  // under Длина;Ширина;Высота;Масса;Штабель;Гофрокартон;Влажность 75-80%
    std::string message;
};

class RussianMessageTest : public testing::TestWithParam<MessageCase> {};

// Russian messages are not asked for here; the header alone decides, and the wording stands in
// error itself.
TEST_P(RussianMessageTest, SaysTheFactsOfTheEnglishMessage) {
    std::vector<RowOutcome> outcomes;
    Process(
        "Длина;Ширина;Высота;Масса;Штабель;Гофрокартон;Влажность 75-80%\n" + GetParam().row + "\n",
        false, &outcomes);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].error, GetParam().message);
}

// Both tests of this fixture use these rows, so they must mean the same under either header. A dot
// where a comma is expected gets its own hint, unlike 'abc'. Zero divisors are named by the fields
// at fault: 300 and -300 cancel to a sum of 0, while 0 and 0 give 0/0.
INSTANTIATE_TEST_SUITE_P(
    Rows, RussianMessageTest,
    testing::Values(
        MessageCase{"DotForComma", "312.5;200;100;3",
                    "'312.5' — не число: десятичный разделитель — запятая"},
        MessageCase{"NotANumber", "300;200;abc;3", "'abc' — не число"},
        MessageCase{"Overflow", "300;200;100;1E400", "'1E400' — слишком большое число"},
        MessageCase{"ZeroWidth", "300;0;100;3", "ширина равна нулю: деление на ноль"},
        MessageCase{"ZeroHeight", "300;200;0;3", "высота равна нулю: деление на ноль"},
        MessageCase{"ZeroLengthAndWidth", "0;0;100;3",
                    "длина и ширина равны нулю: неопределенность 0/0"},
        MessageCase{"LengthAndWidthCancel", "300;-300;100;3",
                    "сумма длины и ширины равна нулю: деление на ноль"},
        MessageCase{"Stack", "300;200;100;3;150",
                    "число ящиков в штабеле — целое от 0 до 100, а не '150'"},
        MessageCase{"Board", "300;200;100;3;8;двухслойный",
                    "тип гофрокартона — 0, 1, Трехслойный или Пятислойный, а не 'двухслойный'"},
        MessageCase{"Flag", "300;200;100;3;8;0;ага",
                    "влажность 75-80% — 0 или 1, да или нет, а не 'ага'"},
        MessageCase{"ExtraFields", "300;200;100;3;8;0;0;x", "полей в строке 8, а в заголовке 7"},
        MessageCase{"OpenQuote", "300;200;100;3;8;0;\"0",
                    "строка кончается внутри поля в кавычках"}),
    CaseName<MessageCase>);

// The table window's way: the rows keep the English header's messages, which
// are what is written, and get the Russian wording beside them.
TEST_P(RussianMessageTest, ComesBesideAnEnglishHeadersOwnWhenAskedFor) {
    // Seven columns in the same order as the Russian header above, so a row fails for the same
    // reason, with the same field counts.
    const std::string table =
        "length;width;height;mass;stack;board;humid\n" + GetParam().row + "\n";
    std::vector<RowOutcome> plain;
    std::vector<RowOutcome> asked;
    const std::string written = Process(table, false, &plain);
    // Asking for the Russian wording must leave the written table unchanged to the byte.
    EXPECT_EQ(Process(table, false, &asked, true), written);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].error, plain[0].error);
    EXPECT_EQ(asked[0].russianError, GetParam().message);
    // Without the request the second wording stays empty, so a filled one always means that it was
    // asked for.
    EXPECT_EQ(plain[0].russianError, "");
}

// The header's faults in Russian: asked for under an English header, or in
// a Russian table of its own accord.
TEST(RussianMessages, HeaderFaults) {
    struct Case {
        std::string header;
        bool asked;
        std::string message;
    };
    // A column named once in each language is a duplicate: length and 'Длина, мм' are the same
    // one. The fourth header is Russian and gets Russian messages unasked; blank lines alone count
    // as an empty table.
    const Case cases[] = {
        {"length;width\n", true, "в заголовке нет обязательных столбцов: Высота, Масса брутто"},
        {"length;width;height;mass;Длина, мм\n", true,
         "столбец 'Длина' назван в заголовке дважды"},
        {"length;width;height;mass;thickness;Толщина, мм\n", true,
         "столбец 'Толщина гофрокартона' назван в заголовке дважды"},
        {"Длина;Ширина;Высота;Масса;Толщина, мм;thickness\n", false,
         "столбец 'Толщина гофрокартона' назван в заголовке дважды"},
        {"\n\n", true, "таблица пуста: первой строкой ожидаются названия столбцов"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.header);
        std::istringstream in(test.header);
        std::ostringstream out;
        ProcessOptions options;
        options.decimalSeparator = U',';
        // Makes thickness a column the run knows, which the two cases with it twice depend on.
        options.mckee = true;
        options.russianMessages = test.asked;
        try {
            ProcessCsvStream(in, out, options);
            // Records the failure without leaving the test, so the remaining headers are still
            // tried.
            ADD_FAILURE() << "no error";
        } catch (const HeaderError& error) {
            EXPECT_EQ(error.what(), test.message);
            EXPECT_EQ(error.language(), Language::Russian);
        }
    }
}

struct ReadAgainCase {
    const char* name;
    std::string header;
    int language;
    bool margins;
};

class OutputReadAgainTest : public testing::TestWithParam<ReadAgainCase> {};

// Every field of the output columns spoilt: a table read again must not keep
// any of it.
std::string Spoilt(const std::string& output, std::size_t inputColumns) {
    // Cuts lines at plain semicolons, which works because no field in these tables is quoted.
    std::istringstream lines(output);
    std::string line;
    std::getline(lines, line);
    std::string spoilt = line + "\n";
    while (std::getline(lines, line)) {
        std::size_t at = 0;
        // Steps past one semicolon for each input column: after nine, at is the start of the first
        // output field.
        for (std::size_t i = 0; i < inputColumns; ++i) at = line.find(';', at) + 1;
        std::string tail;
        for (const char c : line.substr(at)) tail += c == ';' ? ";" : "";
        // The semicolons of the tail are kept, so the number of fields stays right. Seven output
        // columns become 1323;;;;;;old, a wrong value in the first, a wrong text in the last and
        // nothing between.
        spoilt += line.substr(0, at) + "1323" + tail + "old\n";
    }
    return spoilt;
}

TEST_P(OutputReadAgainTest, WritesTheOutputColumnsOnceAndAfresh) {
    const ReadAgainCase& c = GetParam();
    const std::string first = Process(Table(c.header, c.language), c.margins);
    // Reading its own output must change nothing: the results are replaced in their columns, not
    // added a second time.
    EXPECT_EQ(Process(first, c.margins), first);
    // Both headers have nine input columns, and what follows is the spoilt part. Equality with the
    // first output proves that it was recalculated, not copied.
    EXPECT_EQ(Process(Spoilt(first, 9), c.margins), first);
    // The margin columns the header holds are written without being asked for.
    EXPECT_EQ(Process(first, false), first);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, OutputReadAgainTest,
    testing::Values(ReadAgainCase{"English", kEnglishHeader, 0, false},
                    ReadAgainCase{"EnglishWithMargins", kEnglishHeader, 0, true},
                    ReadAgainCase{"Russian", kRussianHeader, 1, false},
                    ReadAgainCase{"RussianWithMargins", kRussianHeader, 1, true}),
    CaseName<ReadAgainCase>);

TEST(OutputReadAgain, ColumnsInTheInputsOwnPlacesStayThere) {
    // A hand-made table: the grade and the error before the inputs, in the
    // other language; the rest is appended.
    const std::string output =
        Process("Марка;error;length;width;height;mass\nТ-22;old;300;200;100;3\n");
    // The Russian grade title and the English error title are both known under an otherwise
    // English header. Their old values, Т-22 and old, are replaced on the spot, and just the five
    // missing columns are appended.
    EXPECT_EQ(output,
              "Марка;error;length;width;height;mass;force;stack_mass;edge_crush;burst;tear\n"
              "Т-24;;300;200;100;3;617,4;50,6;2,2;1,1;8\n");
    // Asked for margins, a table that holds one of them gets the others.
    const std::string margins =
        Process("length;width;height;mass;max_mass\n300;200;100;3;x\n", true);
    // Of the five margin columns max_mass is there already, so the other four are added after the
    // error.
    EXPECT_EQ(margins.substr(0, margins.find('\n')),
              "length;width;height;mass;max_mass;force;stack_mass;edge_crush;burst;tear;grade;"
              "error;max_stack;burst_margin;tear_margin;edge_crush_margin");
}

}  // namespace
}  // namespace tarvex::table
