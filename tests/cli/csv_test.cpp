// CSV reading and writing of the command-line front.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/csv_reader.h"
#include "cli/csv_writer.h"
#include "tests/cli/case_name.h"

namespace tarvex::cli {
namespace {

using Records = std::vector<std::vector<std::string>>;

// One input and the unquoted fields the reader must make of it. Empty records mean that the first
// ReadRecord already returns false.
struct ReadCase {
    const char* name;
    std::string input;
    char delimiter;
    std::vector<std::string> header;
    Records records;
};

class CsvReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(CsvReadTest, ReadsHeaderAndRecords) {
    const ReadCase& c = GetParam();
    std::istringstream in(c.input);
    CsvReader reader(in);
    std::vector<std::string> header;
    ASSERT_TRUE(reader.ReadHeader(header));
    // Asked after ReadHeader, because the header line is what settles the delimiter.
    EXPECT_EQ(reader.delimiter(), c.delimiter);
    EXPECT_EQ(header, c.header);
    Records records;
    std::vector<std::string> fields;
    // The same vector goes into each call, so fields left over from one record would show up in
    // the next.
    while (reader.ReadRecord(fields)) {
        EXPECT_FALSE(reader.recordUnterminated());
        records.push_back(fields);
    }
    EXPECT_EQ(records, c.records);
}

// In FirstDelimiterOfHeaderWins the comma comes before the semicolon, so b;c stays one name. A
// header without a delimiter falls back to the semicolon, and x;y then gives two fields under one
// column: the reader does not compare the counts. An empty line is no record, but a line holding
// just "" is a record of one empty field. Literals such as "\xEF\xBB" "a" are split because a is
// itself a hex digit and would join the escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvReadTest,
    testing::Values(
        ReadCase{"Semicolon", "a;b\n1;2\n", ';', {"a", "b"}, {{"1", "2"}}},
        ReadCase{"Tab", "a\tb\n1\t2\n", '\t', {"a", "b"}, {{"1", "2"}}},
        ReadCase{"Comma", "a,b\n1,2\n", ',', {"a", "b"}, {{"1", "2"}}},
        ReadCase{"FirstDelimiterOfHeaderWins", "a,b;c\n1,2;3\n", ',', {"a", "b;c"},
                 {{"1", "2;3"}}},
        ReadCase{"DelimiterInsideQuotedHeaderIgnored", "\"x;y\",b\n1,2\n", ',', {"x;y", "b"},
                 {{"1", "2"}}},
        ReadCase{"QuotedDelimiterQuoteAndNewline",
                 "a;b\n\"1;2\";\"say \"\"hi\"\"\"\n\"line1\nline2\";x\n", ';', {"a", "b"},
                 {{"1;2", "say \"hi\""}, {"line1\nline2", "x"}}},
        ReadCase{"CrLfLineEnds", "a;b\r\n1;2\r\n\"q\";3\r\n", ';', {"a", "b"},
                 {{"1", "2"}, {"q", "3"}}},
        ReadCase{"CrInsideQuotesIsData", "a;b\r\n\"x\r\ny\r\";2\r\n", ';', {"a", "b"},
                 {{"x\r\ny\r", "2"}}},
        ReadCase{"EmptyLinesSkipped", "\na;b\n\n1;2\n\r\n3;4", ';', {"a", "b"},
                 {{"1", "2"}, {"3", "4"}}},
        ReadCase{"QuotedEmptyLineIsARecord", "a;b\n\"\"\n", ';', {"a", "b"}, {{""}}},
        ReadCase{"ByteOrderMarkDropped", "\xEF\xBB\xBF" "a;b\n1;2\n", ';', {"a", "b"},
                 {{"1", "2"}}},
        ReadCase{"LeadingByteThatIsNoMarkKept", "\xEF\xBB" "a;b\n", ';', {"\xEF\xBB" "a", "b"},
                 {}},
        ReadCase{"TextAfterClosingQuoteKept", "a;b\n\"x\"y;2\n", ';', {"a", "b"}, {{"xy", "2"}}},
        ReadCase{"QuoteInsideUnquotedFieldIsData", "a;b\n5\"x;2\n", ';', {"a", "b"},
                 {{"5\"x", "2"}}},
        ReadCase{"TrailingDelimiterGivesEmptyField", "a;b\n1;2;\n", ';', {"a", "b"},
                 {{"1", "2", ""}}},
        ReadCase{"NoDelimiterInHeader", "single\nx;y\n", ';', {"single"}, {{"x", "y"}}}),
    CaseName<ReadCase>);

TEST(CsvReader, EmptyInputHasNoHeader) {
    // Nothing, empty lines only, and a mark alone: for each, ReadHeader returns false instead of
    // giving a header without names.
    for (const char* text : {"", "\n\n", "\xEF\xBB\xBF"}) {
        std::istringstream in(text);
        CsvReader reader(in);
        std::vector<std::string> header;
        EXPECT_FALSE(reader.ReadHeader(header)) << text;
    }
}

TEST(CsvReader, ReportsByteOrderMarkAndLineNumbers) {
    std::istringstream in("\xEF\xBB\xBF" "a;b\n\n\"x\ny\";1\n2;3\n");
    CsvReader reader(in);
    std::vector<std::string> fields;
    ASSERT_TRUE(reader.ReadHeader(fields));
    EXPECT_TRUE(reader.hadByteOrderMark());
    ASSERT_TRUE(reader.ReadRecord(fields));
    EXPECT_EQ(reader.recordLine(), 3u);
    ASSERT_TRUE(reader.ReadRecord(fields));
    EXPECT_EQ(reader.recordLine(), 5u);
    EXPECT_FALSE(reader.ReadRecord(fields));
}

TEST(CsvReader, QuoteLeftOpenTakesTheRestAsOneUnterminatedRecord) {
    std::istringstream in("a;b\n1;\"open\n2;3\n");
    CsvReader reader(in);
    std::vector<std::string> fields;
    ASSERT_TRUE(reader.ReadHeader(fields));
    ASSERT_TRUE(reader.ReadRecord(fields));
    EXPECT_TRUE(reader.recordUnterminated());
    // Delimiters and line ends after the open quote are data, the last newline included, so
    // nothing is left for another record.
    EXPECT_EQ(fields, (std::vector<std::string>{"1", "open\n2;3\n"}));
    EXPECT_FALSE(reader.ReadRecord(fields));
}

TEST(CsvReader, RefusesARecordBeyondTheLimit) {
    std::istringstream in("a;b\n1;2\n\"" + std::string(CsvReader::kMaxRecordBytes + 1, 'x'));
    CsvReader reader(in);
    std::vector<std::string> fields;
    ASSERT_TRUE(reader.ReadHeader(fields));
    ASSERT_TRUE(reader.ReadRecord(fields));
    try {
        reader.ReadRecord(fields);
        // Reached only when ReadRecord does not throw. The try block is there to compare the
        // message, which EXPECT_THROW does not do.
        FAIL() << "no CsvError";
    } catch (const CsvError& error) {
        EXPECT_STREQ(error.what(),
                     "the row that begins on line 3 is longer than 1 MiB; is a quote left open?");
    }
}

TEST(CsvReader, DelimitersCountTowardsTheLimit) {
    // Empty fields only: without counting the delimiters this line would make
    // a million fields instead of being refused.
    std::istringstream in("a;b\n" + std::string(CsvReader::kMaxRecordBytes + 1, ';') + "\n");
    CsvReader reader(in);
    std::vector<std::string> fields;
    ASSERT_TRUE(reader.ReadHeader(fields));
    EXPECT_THROW(reader.ReadRecord(fields), CsvError);
}

// One record to write; line is its whole output, line end included.
struct WriteCase {
    const char* name;
    char delimiter;
    std::vector<std::string> fields;
    std::string line;
};

class CsvWriteTest : public testing::TestWithParam<WriteCase> {};

TEST_P(CsvWriteTest, QuotesOnlyWhatNeedsIt) {
    const WriteCase& c = GetParam();
    std::ostringstream out;
    CsvWriter writer(out, c.delimiter);
    for (const std::string& field : c.fields) writer.Field(field);
    writer.EndRecord();
    EXPECT_EQ(out.str(), c.line);

    // What is written reads back as the same fields.
    std::istringstream in(std::string("h") + c.delimiter + "\n" + out.str());
    // The header "h" plus the delimiter is there to tell the reader which delimiter the writer
    // used, for example a tab.
    CsvReader reader(in);
    std::vector<std::string> fields;
    ASSERT_TRUE(reader.ReadHeader(fields));
    ASSERT_TRUE(reader.ReadRecord(fields));
    EXPECT_EQ(fields, c.fields);
}

// Whether a field needs quotes depends on the file's own delimiter: a,b stays bare in a semicolon
// file, while 617,4 is quoted in a comma file, where a;b stays bare. A quote, a newline or a CR
// calls for quotes as well; a space or an empty field does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvWriteTest,
    testing::Values(
        WriteCase{"Plain", ';', {"300", "Т-24", "", "a,b"}, "300;Т-24;;a,b\n"},
        WriteCase{"DelimiterQuoteNewlineCr", ';', {"a;b", "say \"hi\"", "x\ny", "r\r", "z"},
                  "\"a;b\";\"say \"\"hi\"\"\";\"x\ny\";\"r\r\";z\n"},
        WriteCase{"CommaDecimalInCommaFile", ',', {"617,4", "50.6", "a;b"},
                  "\"617,4\",50.6,a;b\n"},
        WriteCase{"Tab", '\t', {"a b", "c\td"}, "a b\t\"c\td\"\n"}),
    CaseName<WriteCase>);

}  // namespace
}  // namespace tarvex::cli
