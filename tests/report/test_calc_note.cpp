// The calculation note: for a table of boxes covering every scenario, status
// word, board type and the edges of the tables, the text of the written PDF
// (pdftotext) holds the formula with its numbers, the table row and column,
// the grade chosen and its margins; and the PDF is a real document.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QTemporaryDir>
#include <QTextLayout>

#include "app_info.h"
#include "engine/burst_tear_tables.h"
#include "engine/calculate.h"
#include "engine/grade_assessment.h"
#include "report/calc_note_content.h"
#include "report/calc_note_pdf.h"
#include "report/report_error.h"
#include "tests/report/gui_environment.h"
#include "tests/table/case_name.h"

namespace tarvex {
namespace {

struct NoteCase {
    const char* name;
    // The inputs as typed, with the case's decimal separator.
    std::string length, width, height, mass;
    int stack;
    BoardType board;
    bool cutouts, productLoad, humid;
    char32_t separator;
    // Lines the note's text must hold, spaces collapsed.
    std::vector<std::string> lines;
};

void PrintTo(const NoteCase& c, std::ostream* out) { *out << c.name; }

// Runs a shell command and returns its standard output.
std::string RunCommand(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    pclose(pipe);
    return output;
}

// Each line of pdftotext's layout output with runs of spaces made one.
std::vector<std::string> NormalisedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::string normal;
        for (const char c : line) {
            if (c == ' ' && (normal.empty() || normal.back() == ' ')) continue;
            normal += c == '\f' ? ' ' : c;
        }
        while (!normal.empty() && normal.back() == ' ') normal.pop_back();
        if (!normal.empty()) lines.push_back(normal);
    }
    return lines;
}

struct Noted {
    CalcResult result;
    CalcNote note;
};

Noted NoteOf(const NoteCase& c) {
    BoxInput input{.stackCount = c.stack,
                   .boardType = c.board,
                   .hasCutouts = c.cutouts,
                   .productBearsLoad = c.productLoad,
                   .humidStorage = c.humid};
    ReadBoxNumbers({c.length, c.width, c.height, c.mass}, c.separator, input);
    CalcResult result;
    Calculate(input, c.separator, result);
    ReportPageContent page;
    page.lengthText = c.length;
    page.widthText = c.width;
    page.heightText = c.height;
    page.grossMassText = c.mass;
    page.stackCountText = std::to_string(c.stack);
    page.cutoutsChecked = c.cutouts;
    page.productLoadChecked = c.productLoad;
    page.humidityChecked = c.humid;
    page.boardTypeText = std::string(BoardTypeName(c.board));
    page.dateTimeText = "31.01.2024 14:23:05";
    CalcNote note = BuildCalcNote(page, input, result, AssessGrades(input, result), c.separator);
    return {result, std::move(note)};
}

class CalcNoteText : public testing::TestWithParam<NoteCase> {};

TEST_P(CalcNoteText, HoldsTheWayToEachResult) {
    const NoteCase& c = GetParam();
    const Noted noted = NoteOf(c);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string pdf = (dir.path() + "/note.pdf").toStdString();
    WriteCalcNote(noted.note, pdf);
    if (const char* keep = std::getenv("TARVEX_KEEP_NOTES")) {
        std::filesystem::copy_file(pdf, std::string(keep) + "/" + c.name + ".pdf",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // -raw keeps the order of drawing: a table row comes out as one line.
    const std::vector<std::string> lines =
        NormalisedLines(RunCommand("pdftotext -raw -enc UTF-8 '" + pdf + "' -"));
    ASSERT_FALSE(lines.empty()) << "pdftotext gave no text";
    for (const std::string& expected : c.lines) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end())
            << "missing line: " << expected;
    }
}

// The cell marked in each table excerpt is the one the requirement was read
// from: its row and column are those of the result, and it holds the result.
TEST_P(CalcNoteText, MarksTheCellUsed) {
    const CalcResult& r = NoteOf(GetParam()).result;
    const CalcNote note = NoteOf(GetParam()).note;
    struct Used {
        int row;
        int column;
        std::string text;
    };
    std::vector<Used> expected;
    if (r.scenario != LoadScenario::ProductBearsLoad && r.edgeCrushText != kExperimentalText) {
        expected.push_back({r.forceRow, r.proportionColumn, r.edgeCrushText});
    }
    expected.push_back({r.massRow, r.sizeColumn, r.burstText});
    expected.push_back({r.massRow, r.sizeColumn, r.tearText});
    std::vector<Used> marked;
    for (const NoteBlock& block : note.blocks) {
        const NoteTable& t = block.table;
        if (block.kind != NoteBlockKind::Table || t.markedRow < 0) continue;
        const std::string& title = t.titles.at(static_cast<std::size_t>(t.markedColumn));
        const std::vector<std::string>& row = t.rows.at(static_cast<std::size_t>(t.markedRow));
        marked.push_back({std::stoi(row.at(0)), std::stoi(title.substr(title.find(' ') + 1)),
                          row.at(static_cast<std::size_t>(t.markedColumn))});
    }
    ASSERT_EQ(marked.size(), expected.size());
    for (std::size_t i = 0; i < marked.size(); ++i) {
        EXPECT_EQ(marked[i].row, expected[i].row) << "table " << i;
        EXPECT_EQ(marked[i].column, expected[i].column) << "table " << i;
        EXPECT_EQ(marked[i].text, expected[i].text) << "table " << i;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Boxes, CalcNoteText, testing::Values(
    // The window's start values: Normal, three-layer, row and column 1 of
    // the burst and tear tables, the grade Т-24 by its tear value 8.
    NoteCase{"StartValues", "300", "200", "100", "3", 8, BoardType::ThreeLayer,
             false, false, false, U',', {
        "P = 9,8 · 3 · 1 · 3 · (8 − 1) = 617,4 Н",
        "M = 0,082 · 617,4 = 50,6268 ≈ 50,6 кг",
        "G = 300 · 200 / ((300 + 200) · 2) / 10 + 300 / 200 + 200 / 100 = 9,5",
        "Строка таблицы — по усилию P = 617,4 Н: строка 1 (усилие 1000 Н).",
        "Столбец таблицы — по показателю G = 9,5: столбец 5 (значение 10).",
        "Сопротивление торцевому сжатию: 2,2 кН/м (строка 1, столбец 5)",
        "d = min(300; 200; 100) = 100 мм",
        "Строка таблиц — по массе брутто m = 3 кг: строка 1 (m ≤ 10).",
        "Столбец таблиц — по размеру d = 100 мм: столбец 1 (d ≤ 125).",
        "Сопротивление продавливанию: 1,1 МПа (строка 1, столбец 1)",
        "Сопротивление разрыву по линии рилевки: 8 кН/м (строка 1, столбец 1)",
        "Т-23 1,1 ≥ 1,1 7 < 8 3,8 ≥ 2,2 не подходит",
        "► Т-24 1,2 ≥ 1,1 8 ≥ 8 4,6 ≥ 2,2 подходит",
        "Марка гофрокартона: Т-24",
        "► Т-24 1,2 +9,1 % 8 0 % 4,6 +109,1 % подходит 25 10"}},
    // A point for the separator, and P just above 22.05, shown as 22.1.
    NoteCase{"PointSeparator", "300", "200", "100", "0.75", 2, BoardType::ThreeLayer,
             false, false, false, U'.', {
        "P = 9.8 · 3 · 1 · 0.75 · (2 − 1) = 22.05 ≈ 22.1 Н",
        "M = 0.082 · 22.05 = 1.8081 ≈ 1.8 кг",
        "Строка таблиц — по массе брутто m = 0.75 кг: строка 1 (m ≤ 10).",
        "Марка гофрокартона: Т-24",
        "► Т-24 1.2 +9.1 % 8 0 % 4.6 +109.1 % подходит 97 10"}},
    NoteCase{"CutoutsHumid", "300", "200", "100", "3", 8, BoardType::ThreeLayer,
             true, false, true, U',', {
        "Сценарий нагрузки: Ящик с высеченными элементами по высоте",
        "K = 0,6 — ящик с высеченными элементами по высоте",
        "K0 = 1,86 — хранение при влажности 75-80%",
        "P = 9,8 · 0,6 · 1,86 · 3 · (8 − 1) = 229,6728 ≈ 229,7 Н",
        "M = 0,082 · 229,6728 = 18,8331696 ≈ 18,8 кг",
        "Строка таблицы — по усилию P = 229,6728 Н: строка 1 (усилие 1000 Н).",
        "Марка гофрокартона: Т-24",
        "► Т-24 1,2 +9,1 % 8 0 % 4,6 +109,1 % подходит 65 10"}},
    // Both scenario boxes and humidity ticked: the product's load wins, K0
    // stays 1, and a zero width is no error.
    NoteCase{"ProductBearsLoad", "300", "0", "100", "3", 8, BoardType::ThreeLayer,
             true, true, true, U',', {
        "Сценарий нагрузки: Продукция воспринимает нагрузку штабеля",
        "K = 0 — продукция воспринимает нагрузку штабеля",
        "K0 = 1 — влажность хранения не учитывается: сжатие не рассчитывается",
        "Усилие сопротивления сжатию ящика: не проводится",
        "Масса груза при штабелировании: не проводится",
        "Сопротивление торцевому сжатию: не требуется",
        "d = min(300; 0; 100) = 0 мм",
        "Сопротивление продавливанию: 1,1 МПа (строка 1, столбец 1)",
        "► Т-24 1,2 ≥ 1,1 8 ≥ 8 4,6 (не требуется) подходит",
        "Марка гофрокартона: Т-24",
        "► Т-24 1,2 +9,1 % 8 0 % 4,6 не требуется подходит 100 10"}},
    // Five-layer; P between row labels takes the last row (the rule's 18).
    NoteCase{"FiveLayerLastRow", "400", "300", "250", "15", 12, BoardType::FiveLayer,
             false, false, false, U',', {
        "P = 9,8 · 3 · 1 · 15 · (12 − 1) = 4851 Н",
        "G = 400 · 300 / ((400 + 300) · 2) / 10 + 400 / 300 + 300 / 250 = 11,1047619047619",
        "Строка таблицы — по усилию P = 4851 Н: строка 17 (усилие 5000 Н).",
        "Столбец таблицы — по показателю G = 11,1047619047619: столбец 6 (значение 11).",
        "Сопротивление торцевому сжатию: 8,9 кН/м (строка 17, столбец 6)",
        "Строка таблиц — по массе брутто m = 15 кг: строка 3 (13,5 < m < 18,5).",
        "Столбец таблиц — по размеру d = 250 мм: столбец 7 (237,5 < d < 262,5).",
        "Сопротивление продавливанию: 0,9 МПа (строка 3, столбец 7)",
        "Сопротивление разрыву по линии рилевки: 6 кН/м (строка 3, столбец 7)",
        "П-33 1,7 ≥ 0,9 13 ≥ 6 8 < 8,9 не подходит",
        "► П-34 2 ≥ 0,9 15 ≥ 6 10 ≥ 8,9 подходит",
        "Марка гофрокартона: П-34",
        "► П-34 2 +122,2 % 15 +150 % 10 +12,4 % подходит 12 15,46"}},
    NoteCase{"ForceBeyondTable", "600", "400", "400", "20", 10, BoardType::FiveLayer,
             false, false, false, U',', {
        "P = 9,8 · 3 · 1 · 20 · (10 − 1) = 5292 Н",
        "Строка таблицы — по усилию P = 5292 Н: строки для P больше 5000 Н в таблице нет.",
        "Столбец таблицы — по показателю G = 14,5: столбец 10 (значение 15).",
        "Сопротивление торцевому сжатию: экспериментально",
        "Строка таблиц — по массе брутто m = 20 кг: строка 4 (18,5 ≤ m ≤ 23,5).",
        "Столбец таблиц — по размеру d = 400 мм: столбец 10 (d ≥ 312,5).",
        "Сопротивление продавливанию: 0,9 МПа (строка 4, столбец 10)",
        "П-34 2 ≥ 0,9 15 ≥ 6 10 (экспериментально) не подходит",
        "Марка гофрокартона: экспериментально",
        "P больше 5000 Н, за пределами таблицы: марка определяется экспериментально.",
        "П-31 1,1 +22,2 % 7 +16,7 % 5 экспериментально не подходит 7 13,69"}},
    // Tear 12 lies above Т-27's 11: no three-layer grade will do.
    NoteCase{"NoGradeStrongEnough", "300", "200", "100", "15", 2, BoardType::ThreeLayer,
             false, false, false, U',', {
        "P = 9,8 · 3 · 1 · 15 · (2 − 1) = 441 Н",
        "Строка таблиц — по массе брутто m = 15 кг: строка 3 (13,5 < m < 18,5).",
        "Сопротивление разрыву по линии рилевки: 12 кН/м (строка 3, столбец 1)",
        "Т-27 1,7 ≥ 1,5 11 < 12 7 ≥ 2,2 не подходит",
        "Марка гофрокартона: экспериментально",
        "Ни одна марка трехслойного гофрокартона не подходит: марка определяется экспериментально.",
        "Т-27 1,7 +13,3 % 11 -8,3 % 7 +218,2 % не подходит нет 13,5"}}
), CaseName<NoteCase>);
// clang-format on

// A document as the issue of a program: A4 pages numbered "N из M", every
// font embedded, the heading with the standard, the date and the program.
TEST(CalcNotePdf, IsANumberedA4DocumentWithEmbeddedFonts) {
    const NoteCase start{"Start", "300", "200", "100", "3", 8, BoardType::ThreeLayer,
                         false,   false, false, U',',  {}};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string pdf = (dir.path() + "/note.pdf").toStdString();
    WriteCalcNote(NoteOf(start).note, pdf);

    const std::string info = RunCommand("pdfinfo '" + pdf + "'");
    EXPECT_NE(info.find("Page size:       595 x 842 pts (A4)"), std::string::npos) << info;
    EXPECT_NE(info.find("Title:           Расчетная записка"), std::string::npos) << info;
    EXPECT_NE(info.find("Pages:           2\n"), std::string::npos) << info;

    // The one face the note is set in, embedded.
    const std::vector<std::string> fonts = NormalisedLines(RunCommand("pdffonts '" + pdf + "'"));
    ASSERT_EQ(fonts.size(), 3u) << "two header lines and one font";
    EXPECT_NE(fonts[2].find(" CID TrueType Identity-H yes "), std::string::npos) << fonts[2];

    const std::vector<std::string> lines =
        NormalisedLines(RunCommand("pdftotext -raw -enc UTF-8 '" + pdf + "' -"));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Расчетная записка");
    EXPECT_EQ(lines[1], "Расчет характеристик гофрокартона по ГОСТ 9142-2014");
    EXPECT_EQ(lines[2], "Дата формирования: 31.01.2024 14:23:05");
    EXPECT_EQ(lines[3], std::string("Программа: Тарвекс ") + kVersion);
    for (const char* footer :
         {"Расчетная записка Страница 1 из 2", "Расчетная записка Страница 2 из 2"}) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), footer), lines.end()) << footer;
    }
}

// A writer kept for a run (a table's notes) writes each note as a writer of
// its own would: the fonts and texts it keeps from the notes before, of other
// sizes, separators and board types, change no byte but the creation time.
TEST(CalcNoteWriter, KeptForARunWritesEachNoteAsAFreshOne) {
    // clang-format off
    const NoteCase cases[] = {
        {"Start", "300", "200", "100", "3", 8, BoardType::ThreeLayer,
         false, false, false, U',', {}},
        {"FiveLayerPoint", "1200", "800", "900", "40.5", 3, BoardType::FiveLayer,
         true, true, true, U'.', {}},
        {"Narrow", "150", "110", "620", "12,25", 0, BoardType::ThreeLayer,
         false, true, false, U',', {}},
    };
    // clang-format on
    const auto timeless = [](const QByteArray& pdf) {
        static const std::regex creationDate(R"(/CreationDate \(D:[^)]*\))");
        return std::regex_replace(pdf.toStdString(), creationDate, "");
    };
    CalcNoteWriter kept;
    for (const NoteCase& c : cases) {
        const CalcNote note = NoteOf(c).note;
        const std::string fromKept = timeless(kept.Pdf(note));
        EXPECT_TRUE(fromKept == timeless(CalcNoteWriter().Pdf(note))) << c.name;
        EXPECT_NE(fromKept.find("%%EOF"), std::string::npos) << c.name;
    }
}

// A PDF writer that will not start a page gives the user's message in Russian,
// with no full stop of its own, as the report's write errors have none.
TEST(CalcNoteWriter, PdfThatWillNotStartIsTheNoteWriteError) {
    const NoteCase start{"Start", "300", "200", "100", "3", 8, BoardType::ThreeLayer,
                         false,   false, false, U',',  {}};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    QPdfWriter pdf(&buffer);
    QPainter busy(&pdf);  // a device takes one painter at a time
    try {
        CalcNoteWriter().Paint(NoteOf(start).note, pdf);
        FAIL() << "no error";
    } catch (const ReportError& error) {
        EXPECT_STREQ(error.what(), "Ошибка записи расчетной записки PDF");
    }
}

// The runs a page's texts are joined into paint what the texts paint one by
// one, each at its whole-unit baseline: the same glyphs in the same places and
// colours, a new run wherever the colour or the font changes.
TEST(CalcNoteJoinedRuns, PaintWhatTheTextsPaintOneByOne) {
    QFont small;
    small.setPixelSize(14);
    QFont large;
    large.setPixelSize(22);
    const auto runs = [](const QString& text, const QFont& font) {
        QTextLayout layout(text, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        return layout.glyphRuns();
    };
    const QColor grey(0x40, 0x40, 0x40);
    const std::vector<detail::PlacedText> texts{
        {QPointF(10.4, 30.6), runs(QStringLiteral("Расчет 1,5"), small), Qt::black},
        {QPointF(200.5, 30.4), runs(QStringLiteral("Т-21 ≥ 0,7"), small), Qt::black},
        {QPointF(10, 60), runs(QStringLiteral("Запас −36,4 %"), small), grey},
        {QPointF(220.6, 60), runs(QStringLiteral("Ящик"), small), Qt::black},
        {QPointF(10.5, 100.5), runs(QStringLiteral("Марка Т-24"), large), Qt::black},
        {QPointF(250, 100), runs(QString(), large), Qt::black},
    };

    const std::vector<detail::ColouredRun> joined = detail::JoinedRuns(texts);
    ASSERT_EQ(joined.size(), 4u) << "black, grey, black, then black in the larger font";
    qsizetype glyphs = 0;
    for (const detail::PlacedText& text : texts)
        for (const QGlyphRun& run : text.runs) glyphs += run.glyphIndexes().size();
    qsizetype joinedGlyphs = 0;
    for (const detail::ColouredRun& run : joined) joinedGlyphs += run.run.glyphIndexes().size();
    EXPECT_EQ(joinedGlyphs, glyphs);

    const auto paint = [](const auto& draw) {
        QImage image(400, 130, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        draw(painter);
        return image;
    };
    const QImage oneByOne = paint([&](QPainter& painter) {
        for (const detail::PlacedText& text : texts) {
            painter.setPen(QPen(text.colour, 0));
            const QPointF whole(std::round(text.baseline.x()), std::round(text.baseline.y()));
            for (const QGlyphRun& run : text.runs) painter.drawGlyphRun(whole, run);
        }
    });
    const QImage together = paint([&](QPainter& painter) {
        for (const detail::ColouredRun& run : joined) {
            painter.setPen(QPen(run.colour, 0));
            painter.drawGlyphRun(QPointF(0, 0), run.run);
        }
    });
    EXPECT_EQ(together, oneByOne);
    EXPECT_NE(together, paint([](QPainter&) {})) << "the texts drew nothing";
}

// The bands the note heads the burst and tear tables with are the engine's:
// each bound falls in the band the note puts it in, and the values just
// beside it in the bands on either side.
TEST(CalcNoteBands, FollowTheEngine) {
    const auto check = [](auto bandOf, auto text, int bands, const std::vector<double>& bounds) {
        for (std::size_t i = 0; i < bounds.size(); ++i) {
            const double bound = bounds[i];
            const int below = static_cast<int>(i) + 1;
            const int at = bandOf(bound);
            ASSERT_TRUE(at == below || at == below + 1) << bound;
            EXPECT_EQ(bandOf(std::nextafter(bound, -1e9)), below) << bound;
            EXPECT_EQ(bandOf(std::nextafter(bound, 1e9)), below + 1) << bound;
            // "]" or "≤" closes the band that holds the bound.
            const std::string lower = text(below);
            const bool closedBelow = lower.back() == ']' || lower.starts_with("≤");
            EXPECT_EQ(closedBelow, at == below) << lower;
        }
        EXPECT_EQ(bandOf(-1), 1);
        EXPECT_EQ(bandOf(1e9), bands);
    };
    check(MassRowFor, [](int row) { return MassBandText(row, U','); }, kMassRows,
          {10, 13.5, 18.5, 23.5, 28.5, 33.5});
    check(SizeColumnFor, [](int column) { return SizeBandText(column, U','); }, kSizeColumns,
          {125, 137.5, 162.5, 187.5, 212.5, 237.5, 262.5, 287.5, 312.5});
    EXPECT_EQ(MassBandCondition(4, U','), "18,5 ≤ m ≤ 23,5");
    EXPECT_EQ(MassBandCondition(7, U','), "m > 33,5");
    EXPECT_EQ(SizeBandCondition(1, U'.'), "d ≤ 125");
    EXPECT_EQ(SizeBandCondition(10, U','), "d ≥ 312,5");
    EXPECT_EQ(SizeBandText(2, U','), "(125; 137,5]");
    EXPECT_EQ(SizeBandText(3, U'.'), "(137.5; 162.5)");
}

}  // namespace
}  // namespace tarvex
