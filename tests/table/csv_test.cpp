// CSV reading and writing of the command-line front.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string_view>
#include <streambuf>
#include <utility>
#include <string>
#include <vector>

#include "table/csv_reader.h"
#include "table/csv_writer.h"
#include "tests/table/case_name.h"

namespace tarvex::table {
namespace {

using Records = std::vector<std::vector<std::string>>;

// records are the rows as the reader returns them at the header's width: short rows padded with
// empty fields, longer ones cut.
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
    // The header has to be read first, because the delimiter is chosen from it.
    ASSERT_TRUE(reader.ReadHeader(header));
    EXPECT_EQ(reader.delimiter(), c.delimiter);
    EXPECT_EQ(header, c.header);
    Records records;
    std::vector<std::string> fields;
    // fields is reused from record to record, so push_back has to copy it. The header's size is
    // passed as the width, which sets how many fields come back.
    while (reader.ReadRecord(fields, header.size())) {
        // None of the cases leaves a quote open, not even those whose last line has no line end.
        EXPECT_FALSE(reader.recordUnterminated());
        records.push_back(fields);
    }
    EXPECT_EQ(records, c.records);
}

// Hands out one byte at a time, as a slow pipe may: no line is ever whole in
// the reader's buffer, so every record takes the byte-by-byte way.
class OneByteAtATime : public std::streambuf {
public:
    // The object keeps its own copy of the text, because the read pointers set in underflow point
    // into it.
    explicit OneByteAtATime(std::string text) : text_(std::move(text)) {}

protected:
    // Called when the one-byte read area is used up. It sets the area to the next byte and returns
    // that byte without consuming it, as the stream buffer contract asks; next_ has already moved
    // on for the following call.
    int_type underflow() override {
        if (next_ >= text_.size()) return traits_type::eof();
        char* byte = text_.data() + next_++;
        setg(byte, byte, byte + 1);
        // to_int_type keeps a 0xFF byte apart from the end-of-file value, which a plain conversion
        // of a negative char could equal.
        return traits_type::to_int_type(*byte);
    }

private:
    std::string text_;
    std::size_t next_ = 0;
};

// Holds what the reader tells about one record, so that two runs can be compared whole with the
// defaulted ==, not just by their fields.
struct RecordSeen {
    std::vector<std::string> fields;
    std::size_t line, count;
    bool extraText, unterminated;
    bool operator==(const RecordSeen&) const = default;
};

// Takes the width from the caller, so a table can be read narrower or wider than its header. The
// header goes into fields and is overwritten by the first record. Line, count and flags belong to
// the record just read and must be collected before the next ReadRecord.
std::vector<RecordSeen> ReadAll(std::istream& in, std::size_t width) {
    CsvReader reader(in);
    std::vector<std::string> fields;
    std::vector<RecordSeen> seen;
    if (!reader.ReadHeader(fields)) return seen;
    while (reader.ReadRecord(fields, width)) {
        seen.push_back({fields, reader.recordLine(), reader.fieldCount(), reader.extraText(),
                        reader.recordUnterminated()});
    }
    return seen;
}

// Whole lines at hand are split at once; the result must not depend on it.
TEST_P(CsvReadTest, SameRecordsWhenBytesArriveOneByOne) {
    const ReadCase& c = GetParam();
    // The widths cover cut, exact and padded rows: a header of two columns is read at 1, 2 and 4.
    for (const std::size_t width : {std::size_t{1}, c.header.size(), c.header.size() + 2}) {
        std::istringstream whole(c.input);
        // The buffer is declared before its stream, which keeps a pointer to it and is destroyed
        // first.
        OneByteAtATime slowBuffer(c.input);
        std::istream slow(&slowBuffer);
        EXPECT_EQ(ReadAll(whole, width), ReadAll(slow, width)) << "width " << width;
    }
}

// The delimiter is the first candidate outside quotes in the header, and ';' if there is none; the
// comma before a unit, as in "Длина, мм", does not count. Literals are split after \xBF and \xBB
// because a hex escape would swallow the following "a" as another digit. Strings with a zero byte
// carry their length, or they would end there. In the case with half a mark, Windows-1251 turns EF
// into п and BB into », which are D0 BF and C2 BB in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvReadTest,
    testing::Values(
        ReadCase{"Semicolon", "a;b\n1;2\n", ';', {"a", "b"}, {{"1", "2"}}},
        ReadCase{"Tab", "a\tb\n1\t2\n", '\t', {"a", "b"}, {{"1", "2"}}},
        ReadCase{"Comma", "a,b\n1,2\n", ',', {"a", "b"}, {{"1", "2"}}},
        ReadCase{
            "FirstDelimiterOfHeaderWins", "a\tb;c\n1\t2;3\n", '\t', {"a", "b;c"}, {{"1", "2;3"}}},
        ReadCase{"CommaOfAUnitIsNoDelimiter",
                 "Длина, мм;Масса, кг\n1,5;2\n",
                 ';',
                 {"Длина, мм", "Масса, кг"},
                 {{"1,5", "2"}}},
        ReadCase{
            "CommaDelimitsAQuotedHeader", "\"a\",b;c\n1,2;3\n", ',', {"a", "b;c"}, {{"1", "2;3"}}},
        ReadCase{"DelimiterInsideQuotedHeaderIgnored",
                 "\"x;y\",b\n1,2\n",
                 ',',
                 {"x;y", "b"},
                 {{"1", "2"}}},
        ReadCase{"QuotedDelimiterQuoteAndNewline",
                 "a;b\n\"1;2\";\"say \"\"hi\"\"\"\n\"line1\nline2\";x\n",
                 ';',
                 {"a", "b"},
                 {{"1;2", "say \"hi\""}, {"line1\nline2", "x"}}},
        ReadCase{
            "CrLfLineEnds", "a;b\r\n1;2\r\n\"q\";3\r\n", ';', {"a", "b"}, {{"1", "2"}, {"q", "3"}}},
        ReadCase{"CrInsideQuotesIsData",
                 "a;b\r\n\"x\r\ny\r\";2\r\n",
                 ';',
                 {"a", "b"},
                 {{"x\r\ny\r", "2"}}},
        ReadCase{"EmptyLinesSkipped",
                 "\na;b\n\n1;2\n\r\n3;4",
                 ';',
                 {"a", "b"},
                 {{"1", "2"}, {"3", "4"}}},
        ReadCase{"CrOnlyLineEnds",
                 "a;b\r1;2\r\"x\ry\";3\r",
                 ';',
                 {"a", "b"},
                 {{"1", "2"}, {"x\ry", "3"}}},
        ReadCase{"MixedLineEnds",
                 "a;b\n1;2\r\n3;4\r5;6\n\r7;8",
                 ';',
                 {"a", "b"},
                 {{"1", "2"}, {"3", "4"}, {"5", "6"}, {"7", "8"}}},
        ReadCase{"RowsOfDelimitersOrBlanksSkipped",
                 ";;\r\na;b;c\n;;\n ; \t;\n\"\";;\n1;2;3\n",
                 ';',
                 {"a", "b", "c"},
                 {{"1", "2", "3"}}},
        ReadCase{"ByteOrderMarkAfterEmptyLinesDropped",
                 "\n\r\n\xEF\xBB\xBF"
                 "a;b\n1;2\n",
                 ';',
                 {"a", "b"},
                 {{"1", "2"}}},
        ReadCase{"NulIsNoDelimiter",
                 std::string("a\0;b\n1\0;2\n", 10),
                 ';',
                 {std::string("a\0", 2), "b"},
                 {{std::string("1\0", 2), "2"}}},
        ReadCase{"ByteOrderMarkDropped",
                 "\xEF\xBB\xBF"
                 "a;b\n1;2\n",
                 ';',
                 {"a", "b"},
                 {{"1", "2"}}},
        // Not a mark and not UTF-8: read as Windows-1251, nothing lost.
        ReadCase{"LeadingBytesThatAreNoMarkKept",
                 "\xEF\xBB"
                 "a;b\n",
                 ';',
                 {"\xD0\xBF\xC2\xBB"
                  "a",
                  "b"},
                 {}},
        ReadCase{"TextAfterClosingQuoteKept", "a;b\n\"x\"y;2\n", ';', {"a", "b"}, {{"xy", "2"}}},
        ReadCase{
            "QuoteInsideUnquotedFieldIsData", "a;b\n5\"x;2\n", ';', {"a", "b"}, {{"5\"x", "2"}}},
        ReadCase{"ShortRowPadded", "a;b;c\n1\n", ';', {"a", "b", "c"}, {{"1", "", ""}}},
        ReadCase{"NoDelimiterInHeader", "single\nx\n", ';', {"single"}, {{"x"}}},
        ReadCase{"ExtraFieldsBlankOrNot",
                 "a;b\n1;2; \t;\n3;4;x\n",
                 ';',
                 {"a", "b"},
                 {{"1", "2"}, {"3", "4"}}}),
    CaseName<ReadCase>);

// Nothing at all, blank lines alone and a lone byte order mark are no error: ReadHeader returns
// false and does not throw.
TEST(CsvReader, EmptyInputHasNoHeader) {
    for (const char* text : {"", "\n\n", "\xEF\xBB\xBF"}) {
        std::istringstream in(text);
        CsvReader reader(in);
        std::vector<std::string> header;
        EXPECT_FALSE(reader.ReadHeader(header)) << text;
    }
}

TEST(CsvReader, ReportsByteOrderMarkAndLineNumbers) {
    // LF, CRLF and a lone CR each count one line, inside quotes too.
    std::istringstream in(
        "\xEF\xBB\xBF"
        "a;b\n\r\n\"x\ny\r\nz\";1\r2;3\n;\n4;5\n");
    CsvReader reader(in);
    std::vector<std::string> fields;
    ASSERT_TRUE(reader.ReadHeader(fields));
    EXPECT_TRUE(reader.hadByteOrderMark());
    ASSERT_TRUE(reader.ReadRecord(fields, 2));
    // recordLine is the line where the record begins, not the one where it ends.
    EXPECT_EQ(reader.recordLine(), 3u);
    ASSERT_TRUE(reader.ReadRecord(fields, 2));
    EXPECT_EQ(reader.recordLine(), 6u);
    ASSERT_TRUE(reader.ReadRecord(fields, 2));
    EXPECT_EQ(reader.recordLine(), 8u);
    EXPECT_FALSE(reader.ReadRecord(fields, 2));
}

// The first row has four fields, the extra two empty; the second has three, the last being " x".
// In both, two fields come back, while fieldCount gives the true number and extraText tells
// whether something other than blanks was cut off.
TEST(CsvReader, FieldsPastTheWidthAreOnlyCountedAndLookedAt) {
    std::istringstream in("a;b\n1;2;;\n1;2; x\n");
    CsvReader reader(in);
    std::vector<std::string> fields;
    ASSERT_TRUE(reader.ReadHeader(fields));
    ASSERT_TRUE(reader.ReadRecord(fields, 2));
    EXPECT_EQ(fields, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(reader.fieldCount(), 4u);
    EXPECT_FALSE(reader.extraText());
    ASSERT_TRUE(reader.ReadRecord(fields, 2));
    EXPECT_EQ(reader.fieldCount(), 3u);
    EXPECT_TRUE(reader.extraText());
}

TEST(CsvReader, HeaderOfMoreThan4096ColumnsIsRefused) {
    // One "x" and 4095 delimiters make exactly 4096 columns, the largest header accepted.
    std::istringstream ok("x" + std::string(CsvReader::kMaxColumns - 1, ';') + "\n");
    std::vector<std::string> fields;
    EXPECT_TRUE(CsvReader(ok).ReadHeader(fields));
    EXPECT_EQ(fields.size(), CsvReader::kMaxColumns);

    // A million delimiters make 1000001 columns, and the message states that full number, so
    // counting goes on past the limit to the end of the line. The line stays below 1 MiB, so it is
    // the column limit that is met here.
    std::istringstream wide(std::string(1000000, ';') + "x\n");
    CsvReader reader(wide);
    try {
        reader.ReadHeader(fields);
        FAIL() << "no CsvError";
    } catch (const CsvError& error) {
        EXPECT_STREQ(error.what(), "the header has 1000001 columns; at most 4096 are allowed");
    }
}

// With the quote open, delimiters and line ends are data up to the end of the input. ReadRecord
// still returns true and hands the text over; the caller learns of the fault from
// recordUnterminated alone, and must ask for it before trusting the row.
TEST(CsvReader, QuoteLeftOpenTakesTheRestAsOneUnterminatedRecord) {
    std::istringstream in("a;b\n1;\"open\n2;3\n");
    CsvReader reader(in);
    std::vector<std::string> fields;
    ASSERT_TRUE(reader.ReadHeader(fields));
    ASSERT_TRUE(reader.ReadRecord(fields, 2));
    EXPECT_TRUE(reader.recordUnterminated());
    EXPECT_EQ(fields, (std::vector<std::string>{"1", "open\n2;3\n"}));
    EXPECT_FALSE(reader.ReadRecord(fields, 2));
}

TEST(CsvReader, RefusesARecordBeyondTheLimit) {
    std::istringstream in("a;b\n1;2\n\"" + std::string(CsvReader::kMaxRecordBytes + 1, 'x'));
    CsvReader reader(in);
    std::vector<std::string> fields;
    ASSERT_TRUE(reader.ReadHeader(fields));
    ASSERT_TRUE(reader.ReadRecord(fields, 2));
    try {
        reader.ReadRecord(fields, 2);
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
    // The header has passed by now, so this CsvError comes from the row. The width of 2 does not
    // spare it: fields that would not be returned count towards the limit as well.
    EXPECT_THROW(reader.ReadRecord(fields, 2), CsvError);
}

// line is the exact output, with its closing LF.
struct WriteCase {
    const char* name;
    char delimiter;
    std::vector<std::string> fields;
    std::string line;
};

class CsvWriteTest : public testing::TestWithParam<WriteCase> {};

// Checks both directions: the bytes written, then the same bytes read back. out is looked at after
// Flush, whose result must be true.
TEST_P(CsvWriteTest, QuotesOnlyWhatNeedsIt) {
    const WriteCase& c = GetParam();
    std::ostringstream out;
    CsvWriter writer(out, c.delimiter);
    writer.Record(c.fields);
    EXPECT_TRUE(writer.Flush());
    EXPECT_EQ(out.str(), c.line);

    // What is written reads back as the same fields.
    std::istringstream in(std::string("h") + c.delimiter + "\n" + out.str());
    // The reader learns the delimiter from a header, so a line of "h" and the delimiter is put
    // before the written one. The width comes from the case's fields and need not equal the two
    // columns of that header.
    CsvReader reader(in);
    std::vector<std::string> fields;
    ASSERT_TRUE(reader.ReadHeader(fields));
    ASSERT_TRUE(reader.ReadRecord(fields, c.fields.size()));
    EXPECT_EQ(fields, c.fields);
}

// Quoting depends on the delimiter in use: "a,b" stays plain in a semicolon file, while "617,4" is
// quoted in a comma file and "a;b" is not. An empty field is written as nothing between two
// delimiters, and blanks alone need no quotes.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvWriteTest,
    testing::Values(
        WriteCase{"Plain", ';', {"300", "Т-24", "", "a,b"}, "300;Т-24;;a,b\n"},
        WriteCase{"DelimiterQuoteNewlineCr",
                  ';',
                  {"a;b", "say \"hi\"", "x\ny", "r\r", "z"},
                  "\"a;b\";\"say \"\"hi\"\"\";\"x\ny\";\"r\r\";z\n"},
        WriteCase{"CommaDecimalInCommaFile", ',', {"617,4", "50.6", "a;b"}, "\"617,4\",50.6,a;b\n"},
        WriteCase{"Tab", '\t', {"a b", "c\td"}, "a b\t\"c\td\"\n"}),
    CaseName<WriteCase>);

// The line as RFC 4180 has it: a field quoted when it holds the delimiter, a
// quote, CR or LF, its quotes doubled.
std::string ExpectedLine(const std::vector<std::string>& fields, char delimiter) {
    std::string line;
    for (const std::string& field : fields) {
        // The braces build a set of four characters, so a comma is special just when it is the
        // delimiter.
        if (field.find_first_of(std::string{delimiter, '"', '\r', '\n'}) == std::string::npos) {
            line += field;
        } else {
            line += '"';
            for (const char c : field) line += c == '"' ? std::string("\"\"") : std::string(1, c);
            line += '"';
        }
        line += delimiter;
    }
    // The loop leaves a delimiter after the last field, and this turns it into the line end:
    // "a;b;" becomes "a;b\n". At least one field is needed, since an empty line has no last
    // character.
    line.back() = '\n';
    return line;
}

TEST(CsvWriter, FieldsOfEveryLengthAndASpecialByteAnywhere) {
    // Fields of 0 to 40 bytes make a line of over 800 bytes: every length a
    // field is copied by, and special bytes deep inside a long line.
    std::vector<std::string> plain;
    // Makes 41 fields of letters, which need no quotes. The letters start at a different place for
    // neighbouring lengths, so a field of three bytes is "def" and one of four "efgh"; a byte
    // copied from the wrong place would show.
    for (std::size_t length = 0; length <= 40; ++length) {
        std::string field;
        for (std::size_t i = 0; i < length; ++i)
            field += static_cast<char>('a' + (length + i) % 26);
        plain.push_back(field);
    }
    std::vector<std::vector<std::string>> lines = {plain};
    // Starts at 1 because field 0 is empty and has no byte to replace. For the others k / 2 lies
    // inside the field: byte 0 of field 1, byte 20 of field 40. With four special bytes for each
    // of the 40 fields and the plain line first, there are 161 lines.
    for (std::size_t k = 1; k < plain.size(); ++k) {
        for (const char special : {';', '"', '\r', '\n'}) {
            std::vector<std::string> fields = plain;
            fields[k][k / 2] = special;
            lines.push_back(fields);
        }
    }
    // One writer takes all the lines, so text left over from an earlier line, or lost between two,
    // would show in the comparison at the end.
    std::ostringstream out;
    CsvWriter writer(out, ';');
    std::string expected;
    for (const std::vector<std::string>& fields : lines) {
        writer.Record(fields);
        expected += ExpectedLine(fields, ';');
    }
    EXPECT_TRUE(writer.Flush());
    EXPECT_EQ(out.str(), expected);
}

}  // namespace
}  // namespace tarvex::table
