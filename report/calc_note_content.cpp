/*
 * Builds the calculation note as an ordered list of blocks from results that are already computed.
 * BuildCalcNote makes one NoteWriter, hands it to the section writers in reading order and takes
 * the finished note out at the end. The writer object holds the block list and the decimal
 * separator, so the order of the calls is the order of the text. The load scenario, the
 * experimental text in the edge crush result and the grade index decide which wording a section
 * gets. Table excerpts are cut around the row and column the engine used, and the band texts come
 * from two lists of bounds kept here.
 */
#include "report/calc_note_content.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <utility>

#include "app_info.h"
#include "engine/result_captions.h"
#include "engine/burst_tear_tables.h"
#include "engine/compression_constants.h"
#include "engine/ect_table.h"
#include "engine/grade_table.h"
#include "engine/number_text.h"
#include "engine/stack_count.h"

namespace tarvex {

namespace {

// "·" and "−" as a printed formula has them; "≈", "≤", "≥" and "►" likewise.
constexpr std::string_view kTimes = " · ";
constexpr std::string_view kMinus = " − ";

// The burst and tear tables' bands. A bound belongs to the band below it or
// to the band above it, as the engine's halves-to-even rounding puts it.
struct Bound {
    // In kilograms in the mass list, in millimetres in the size list.
    double value;
    // True puts a value equal to the bound in the band below it, false in the band above: a mass
    // of 13.5 is in row 2, one of 18.5 in row 4.
    bool inLowerBand;
};

// Neighbouring bands share one bound, so seven rows need six, in ascending order. Only their
// number is tied to the engine's table; the values and flags are written out here and have to be
// changed by hand if the engine's bands change.
constexpr std::array<Bound, kMassRows - 1> kMassBounds = {
    {{10, true}, {13.5, true}, {18.5, false}, {23.5, true}, {28.5, false}, {33.5, true}}};
// Nine bounds part ten columns. Since 162.5 belongs to the band above it and 187.5 to the band
// below it, column 4 holds both and prints as "[162,5; 187,5]".
constexpr std::array<Bound, kSizeColumns - 1> kSizeBounds = {{{125, true},
                                                              {137.5, true},
                                                              {162.5, false},
                                                              {187.5, true},
                                                              {212.5, false},
                                                              {237.5, true},
                                                              {262.5, false},
                                                              {287.5, true},
                                                              {312.5, false}}};

// How many rows and columns of a table the excerpt shows around the cell used.
constexpr int kEctExcerptRows = 5;
// An odd number lets the used cell stand in the middle, here with three columns on each side,
// wherever the table reaches far enough.
constexpr int kEctExcerptColumns = 7;
constexpr int kBurstTearExcerptRows = 5;
constexpr int kBurstTearExcerptColumns = 5;

// Collects blocks in the order they are added and formats numbers with the one separator it was
// made with. The section writers get it by reference and append to the same note.
class NoteWriter {
public:
    explicit NoteWriter(char32_t separator) : separator_(separator) {}

    // Widening a double to long double keeps its value exactly, so both overloads print the number
    // as it was held. An integer argument would be ambiguous between the two and has to be
    // converted first.
    std::string Number(double value) const {
        return FormatNumber(static_cast<long double>(value), separator_);
    }
    std::string Number(long double value) const { return FormatNumber(value, separator_); }
    // A factor of a printed product: a negative one in brackets.
    std::string Operand(double value) const {
        // Brackets keep a minus sign from standing right after the multiplication dot. Zero and
        // positive values stay bare.
        std::string text = Number(value);
        return value < 0 ? "(" + text + ")" : text;
    }

    // For every kind but Table. The block's table keeps its defaults, with no rows and no marks.
    void Add(NoteBlockKind kind, std::string text) {
        note_.blocks.push_back(NoteBlock{kind, std::move(text), {}});
    }
    // The text of a table block stays empty; where a table has a caption, that is a block of its
    // own, added just before.
    void AddTable(NoteTable table) {
        note_.blocks.push_back(NoteBlock{NoteBlockKind::Table, {}, std::move(table)});
    }

    // Moves the blocks out instead of copying them, so this has to be the last call on the writer.
    CalcNote Take() { return std::move(note_); }

    // For the helpers that take a separator instead of the writer, such as the band and margin
    // texts.
    char32_t separator() const { return separator_; }

private:
    char32_t separator_;
    CalcNote note_;
};

// The views are read before the call returns, so temporaries made in the argument list, such as
// the result of Number, live long enough. The returned string owns its text.
std::string Join(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts) text.append(part);
    return text;
}

// The band `index` (from 1) of a table whose bands meet at `bounds`, as an
// interval ("(10; 13,5]", "≤ 10", "> 33,5") or as a condition on `variable`
// ("10 < m ≤ 13,5", "m ≤ 10", "m > 33,5").
std::string BandText(std::span<const Bound> bounds, int index, char32_t separator,
                     std::string_view variable) {
    const auto number = [separator](const Bound& bound) {
        return FormatNumber(static_cast<long double>(bound.value), separator);
    };
    // `index` has to be within 1..bounds.size() + 1, because the middle case reads the bounds
    // without a check.
    const auto i = static_cast<std::size_t>(index);
    // A bound in the lower band closes the band below it and opens the one above.
    if (i == 1) {
        // The first band has no lower bound. Row 1 of the masses ends at 10, which belongs to it,
        // so it reads "≤ 10"; without a variable the space after the name is left out too.
        const Bound& upper = bounds.front();
        return Join({variable, variable.empty() ? "" : " ", upper.inLowerBand ? "≤ " : "< ",
                     number(upper)});
    }
    if (i == bounds.size() + 1) {
        // The last band has no upper bound, and its index is one more than the number of bounds.
        // The flag turns the sign round: mass row 7 gives "> 33,5", since 33.5 is in the band
        // below, while size column 10 gives "≥ 312,5".
        const Bound& lower = bounds.back();
        return Join({variable, variable.empty() ? "" : " ", lower.inLowerBand ? "> " : "≥ ",
                     number(lower)});
    }
    // Band i lies between the bounds i - 1 and i counted from 1, which are i - 2 and i - 1 counted
    // from 0. Mass row 3 takes 13.5 and 18.5, neither of which belongs to it, and reads "(13,5;
    // 18,5)".
    const Bound& lower = bounds[i - 2];
    const Bound& upper = bounds[i - 1];
    if (variable.empty()) {
        return Join({lower.inLowerBand ? "(" : "[", number(lower), "; ", number(upper),
                     upper.inLowerBand ? "]" : ")"});
    }
    // The condition follows the same flags as the brackets, so both forms of a band agree: mass
    // row 3 reads "13,5 < m < 18,5".
    return Join({number(lower), lower.inLowerBand ? " < " : " ≤ ", variable,
                 upper.inLowerBand ? " ≤ " : " < ", number(upper)});
}

// The first of `shown` consecutive indices out of 1..count, centred on `used`
// as far as the table allows.
int ExcerptStart(int used, int shown, int count) {
    // The clamp keeps the excerpt inside the table. With 5 of 7 rows shown, row 4 starts it at 2,
    // row 1 at 1 and row 7 at 3. The inner max holds the upper limit at 1 for a table smaller than
    // the excerpt, as std::clamp needs its limits in order.
    return std::clamp(used - shown / 2, 1, std::max(1, count - shown + 1));
}

std::string ScenarioWords(LoadScenario scenario) {
    switch (scenario) {
        case LoadScenario::ProductBearsLoad: return "Продукция воспринимает нагрузку штабеля";
        case LoadScenario::Cutouts: return "Ящик с высеченными элементами по высоте";
        // Normal takes the text after the switch, which also serves a value that no case names.
        // Without a default label, a compiler that checks enum switches can point out a scenario
        // added later.
        case LoadScenario::Normal: break;
    }
    return "Продукция не воспринимает нагрузку штабеля";
}

// "трехслойного" or "пятислойного", for "марка ... гофрокартона".
std::string_view FamilyGenitive(BoardType type) {
    // Every type but FiveLayer is worded as three-layer, so a further board type would need its
    // own case here. The view refers to a literal and stays valid after the call.
    return type == BoardType::FiveLayer ? "пятислойного" : "трехслойного";
}

std::string YesNo(bool value) { return value ? "да" : "нет"; }

// ---- 1. Исходные данные ------------------------------------------------------

void WriteInputs(NoteWriter& note, const ReportPageContent& page) {
    note.Add(NoteBlockKind::Heading, "1. Исходные данные");
    // These are the page's own texts, not numbers formatted again, so they keep the digits and
    // separator they came with. The pairs hold references to the page's strings and make no
    // copies.
    const std::pair<std::string_view, const std::string&> typed[] = {
        {"Длина гофроящика, мм", page.lengthText},
        {"Ширина гофроящика, мм", page.widthText},
        {"Высота гофроящика, мм", page.heightText},
        {"Масса брутто упаковки с продукцией, кг", page.grossMassText},
        {"Число ящиков в штабеле, шт", page.stackCountText},
        {"Тип гофрокартона", page.boardTypeText}};
    for (const auto& [label, value] : typed)
        note.Add(NoteBlockKind::Line, LabelValue(label, value));
    // The check boxes are reported as ticked, even where the scenario leaves one without effect;
    // the second section tells the reader when that is so.
    note.Add(NoteBlockKind::Line,
             LabelValue("Имеются высеченные элементы по высоте", YesNo(page.cutoutsChecked)));
    note.Add(NoteBlockKind::Line,
             LabelValue("Продукция воспринимает нагрузку штабеля", YesNo(page.productLoadChecked)));
    note.Add(NoteBlockKind::Line,
             LabelValue("Хранение при влажности 75-80%", YesNo(page.humidityChecked)));
}

// ---- 2. Расчетные коэффициенты -----------------------------------------------

void WriteCoefficients(NoteWriter& note, const ReportPageContent& page, const CalcResult& result) {
    note.Add(NoteBlockKind::Heading, "2. Расчетные коэффициенты");
    note.Add(NoteBlockKind::Line, LabelValue("Сценарий нагрузки", ScenarioWords(result.scenario)));
    // The reason for K follows the scenario in the result, not the check boxes. With both the
    // product and the cutouts box ticked the product decides, and the remark at the end of this
    // section says that the other tick has no effect.
    const bool productBearsLoad = result.scenario == LoadScenario::ProductBearsLoad;
    std::string_view reason = "продукция воспринимает нагрузку штабеля";
    if (result.scenario == LoadScenario::Cutouts) {
        reason = "ящик с высеченными элементами по высоте";
    } else if (result.scenario == LoadScenario::Normal) {
        reason = "продукция не воспринимает нагрузку штабеля, высеченных элементов по высоте нет";
    }
    std::string_view k0Reason = "хранение при влажности 75-80% не отмечено";
    if (page.humidityChecked) {
        // A ticked box that changes nothing gets its own reason, so that the reader does not look
        // for the humidity in K0. An unticked box keeps the first text under every scenario.
        k0Reason = productBearsLoad ? "влажность хранения не учитывается: сжатие не рассчитывается"
                                    : "хранение при влажности 75-80%";
    }
    note.Add(NoteBlockKind::Formula, Join({"K = ", note.Number(result.k), " — ", reason}));
    note.Add(NoteBlockKind::Formula, Join({"K0 = ", note.Number(result.k0), " — ", k0Reason}));
    if (productBearsLoad && page.cutoutsChecked) {
        note.Add(NoteBlockKind::Remark,
                 "Отметка «Имеются высеченные элементы по высоте» при этом не учитывается.");
    }
}

// ---- 3. Усилие сжатия и масса груза ---------------------------------------------

// "= 617,4" when the value's own text is what the window shows, else
// "= 152,88 ≈ 152,9": the window shows P and the stacking mass to a tenth.
std::string ResultPart(const NoteWriter& note, double value, const std::string& shown,
                       bool& rounded) {
    // The comparison is between texts, so it needs `shown` to be written with the same separator
    // as the writer's. Otherwise equal numbers would differ as strings and be printed with "≈".
    const std::string whole = note.Number(value);
    if (whole == shown) return " = " + shown;
    // The flag is set here but not cleared, so one variable can gather the answer over several
    // calls; the caller has to start it at false.
    rounded = true;
    return Join({" = ", whole, " ≈ ", shown});
}

// Gives P and then M in the same three steps: the general formula, the formula with the numbers
// put in, and the shaded result.
void WriteCompression(NoteWriter& note, const BoxInput& input, const CalcResult& result) {
    note.Add(NoteBlockKind::Heading,
             "3. Усилие сопротивления сжатию ящика и масса груза при штабелировании");
    // With no compression calculated there are no formulas to show. The result texts are still
    // printed, but without the units "Н" and "кг" that the numeric case adds to them.
    if (result.scenario == LoadScenario::ProductBearsLoad) {
        note.Add(NoteBlockKind::Line,
                 "Сжатие и штабелирование: не проводятся, продукция воспринимает нагрузку");
        // The label is looked up through a pointer to the result's field, so the note keeps no
        // second copy of that caption.
        note.Add(NoteBlockKind::Conclusion,
                 LabelValue(CaptionOf(&ResultTexts::compressionForceText).label,
                            result.compressionForceText));
        note.Add(NoteBlockKind::Conclusion,
                 LabelValue(CaptionOf(&ResultTexts::stackMassText).label, result.stackMassText));
        return;
    }
    // One flag serves both P and M: the remark on rounding stands once at the end if either was
    // shortened, and is left out if neither was.
    bool rounded = false;
    // The constants are formatted once and used in both the general and the filled-in formula, so
    // the two cannot show different factors.
    const std::string gravity = note.Number(kGravityFactor);
    const std::string massFactor = note.Number(kStackMassFactor);
    note.Add(NoteBlockKind::Formula, Join({"P = ", gravity, " · K · K0 · m · (n − 1)"}));
    note.Add(NoteBlockKind::Remark,
             "m — масса брутто упаковки с продукцией, кг; n — число ящиков в штабеле, шт");
    // The gravity factor as the engine holds it; n - 1 as the engine forms it.
    note.Add(NoteBlockKind::Formula,
             Join({"P = ", gravity, kTimes, note.Operand(result.k), kTimes, note.Operand(result.k0),
                   kTimes, note.Operand(input.grossMass), kTimes, "(",
                   std::to_string(input.stackCount), kMinus, "1)",
                   ResultPart(note, result.compressionForce, result.compressionForceText, rounded),
                   " Н"}));
    note.Add(NoteBlockKind::Conclusion,
             LabelValue(CaptionOf(&ResultTexts::compressionForceText).label,
                        result.compressionForceText + " Н"));
    note.Add(NoteBlockKind::Formula, Join({"M = ", massFactor, " · P"}));
    // P goes in with its full value, not the tenth shown above. A force of 152.88 is printed here
    // as 152,88 although the conclusion before it says 152,9, because a product formed from the
    // rounded force could differ from M.
    note.Add(NoteBlockKind::Formula,
             Join({"M = ", massFactor, kTimes, note.Operand(result.compressionForce),
                   ResultPart(note, result.stackMass, result.stackMassText, rounded), " кг"}));
    // This label is written out in full, unlike the other conclusions of this section, so a change
    // in the caption table does not reach it.
    note.Add(NoteBlockKind::Conclusion,
             LabelValue("Масса груза, которую может выдержать ящик при штабелировании",
                        result.stackMassText + " кг"));
    if (rounded) {
        note.Add(NoteBlockKind::Remark,
                 "Результаты округлены до десятых, как их показывает окно программы.");
    }
}

// ---- 4. Торцевое сжатие ------------------------------------------------------------

NoteTable EctExcerpt(const NoteWriter& note, const CalcResult& result, bool markCell) {
    NoteTable table;
    // Overrides the default of one left-set column, so that the row numbers are centred like the
    // other cells.
    table.leftColumns = 0;
    // Row 0 and column 0 of EctTable hold the labels, the values of G and the forces. The data
    // therefore starts at 1, and an index can be printed as the row or column number without a
    // shift.
    const int firstRow = ExcerptStart(result.forceRow, kEctExcerptRows, kEctForceRows);
    const int firstColumn =
        ExcerptStart(result.proportionColumn, kEctExcerptColumns, kEctProportionColumns);
    // The last column is included in the loops below. The min matters for a table narrower than
    // the excerpt.
    const int lastColumn = std::min(kEctProportionColumns, firstColumn + kEctExcerptColumns - 1);
    table.titles = {"Строка", "P, Н"};
    for (int c = firstColumn; c <= lastColumn; ++c) {
        table.titles.push_back(Join({"Столбец ", std::to_string(c), "\nG = ",
                                     note.Number(EctTable[0][static_cast<std::size_t>(c)])}));
    }
    for (int r = firstRow; r < firstRow + kEctExcerptRows && r <= kEctForceRows; ++r) {
        const auto& row = EctTable[static_cast<std::size_t>(r)];
        // Two label cells come before the values, so table column c stands at position 2 + c -
        // firstColumn of the row.
        std::vector<std::string> cells = {std::to_string(r), note.Number(row[0])};
        for (int c = firstColumn; c <= lastColumn; ++c) {
            cells.push_back(note.Number(row[static_cast<std::size_t>(c)]));
        }
        // The marks are positions in the excerpt, counted from 0, not in the whole table. The row
        // is not yet added, so the number of rows so far is its index. If the excerpt starts at
        // column 3 and column 6 was used, the marked column is 2 + 6 - 3 = 5. Without `markCell`
        // both marks stay at -1.
        if (markCell && r == result.forceRow) {
            table.markedRow = static_cast<int>(table.rows.size());
            table.markedColumn = 2 + result.proportionColumn - firstColumn;
        }
        table.rows.push_back(std::move(cells));
    }
    return table;
}

// Explains how G, the row and the column were found before it shows the table, and gives the
// requirement last. Where the product bears the load, none of this applies and the section ends
// after the result text.
void WriteEdgeCrush(NoteWriter& note, const BoxInput& input, const CalcResult& result) {
    note.Add(NoteBlockKind::Heading, "4. Сопротивление торцевому сжатию гофрокартона вдоль гофра");
    if (result.scenario == LoadScenario::ProductBearsLoad) {
        note.Add(NoteBlockKind::Line,
                 "Продукция воспринимает нагрузку штабеля: показатель пропорций и таблица "
                 "не применяются.");
        note.Add(NoteBlockKind::Conclusion,
                 LabelValue(CaptionOf(&ResultTexts::edgeCrushText).label, result.edgeCrushText));
        return;
    }
    // The result text itself tells that P lies beyond the table. P is not compared with the limit
    // again here, so the note cannot disagree with the calculation on that point.
    const bool beyond = result.edgeCrushText == kExperimentalText;
    const std::string force = note.Number(result.compressionForce);
    const std::string proportion = note.Number(result.proportionIndex);
    note.Add(NoteBlockKind::Lead,
             "Показатель пропорций ящика (L, W, H — длина, ширина, высота, мм):");
    // A box of 400 × 300 × 200 mm gives 120000 / 1400 / 10 + 400 / 300 + 300 / 200, which is about
    // 8.57 + 1.33 + 1.5 = 11.4. The value printed after the numbers is the engine's own index.
    note.Add(NoteBlockKind::Formula, "G = L · W / ((L + W) · 2) / 10 + L / W + W / H");
    const std::string l = note.Operand(input.length);
    const std::string w = note.Operand(input.width);
    const std::string h = note.Operand(input.height);
    note.Add(NoteBlockKind::Formula,
             Join({"G = ",       l, kTimes, w, " / ((", l, " + ", w, ")",   kTimes,
                   "2) / 10 + ", l, " / ",  w, " + ",   w, " / ", h, " = ", proportion}));
    // The label is read before the branch on `beyond`, and the excerpt is centred on the same row,
    // so `forceRow` has to be a valid row even when P is past the end of the table.
    const std::string rowLabel =
        note.Number(EctTable[static_cast<std::size_t>(result.forceRow)][0]);
    const std::string columnLabel =
        note.Number(EctTable[0][static_cast<std::size_t>(result.proportionColumn)]);
    if (beyond) {
        note.Add(NoteBlockKind::Line,
                 Join({"Строка таблицы — по усилию P = ", force, " Н: строки для P больше ",
                       note.Number(EctForceLimit), " Н в таблице нет."}));
    } else {
        note.Add(NoteBlockKind::Line,
                 Join({"Строка таблицы — по усилию P = ", force, " Н: строка ",
                       std::to_string(result.forceRow), " (усилие ", rowLabel, " Н)."}));
    }
    // The column is named in both cases, since G does not depend on P and keeps its place in the
    // table when the force has none.
    note.Add(NoteBlockKind::Line,
             Join({"Столбец таблицы — по показателю G = ", proportion, ": столбец ",
                   std::to_string(result.proportionColumn), " (значение ", columnLabel, ")."}));
    // This puts the engine's lookup rule into words, so it has to be changed together with that
    // rule. By it a force of 1000 takes the first row, while 1200 looks for the row whose force is
    // nearest to 1450.
    note.Add(NoteBlockKind::Remark,
             "Строка: при P не более 1000 Н — первая, иначе та, чье усилие ближе всего к "
             "P + 250 Н. Столбец: тот, чье значение G ближе всего к показателю (из двух "
             "равно близких — больший); показатель меньше 6 — первый, больше 20 — последний.");
    // The caption and the mark hang on the same flag: the text speaks of a highlighted cell just
    // when EctExcerpt is told to mark one.
    note.Add(NoteBlockKind::Caption,
             beyond ? "Требуемое сопротивление торцевому сжатию, кН/м (фрагмент таблицы; "
                      "усилие P за ее пределами):"
                    : "Требуемое сопротивление торцевому сжатию, кН/м (фрагмент таблицы; "
                      "использованная ячейка выделена):");
    note.AddTable(EctExcerpt(note, result, !beyond));
    // The experimental text is in words, so it gets no unit and no cell; the line after it gives
    // the limit that was passed.
    if (beyond) {
        note.Add(NoteBlockKind::Conclusion,
                 LabelValue(CaptionOf(&ResultTexts::edgeCrushText).label, result.edgeCrushText));
        note.Add(NoteBlockKind::Line, Join({"P = ", force, " Н больше ", note.Number(EctForceLimit),
                                            " Н: требование определяется экспериментально."}));
    } else {
        note.Add(
            NoteBlockKind::Conclusion,
            Join({LabelValue(CaptionOf(&ResultTexts::edgeCrushText).label, result.edgeCrushText),
                  " кН/м (строка ", std::to_string(result.forceRow), ", столбец ",
                  std::to_string(result.proportionColumn), ")"}));
    }
}

// ---- 5. Продавливание и разрыв -------------------------------------------------------

NoteTable BurstTearExcerpt(const RequirementTable& cells, const CalcResult& result,
                           char32_t separator) {
    // Serves the burst and the tear table alike. The cell is marked without a condition, because
    // the outermost bands are open and every mass and size has a row and a column.
    NoteTable table;
    table.leftColumns = 0;
    const int firstRow = ExcerptStart(result.massRow, kBurstTearExcerptRows, kMassRows);
    const int firstColumn = ExcerptStart(result.sizeColumn, kBurstTearExcerptColumns, kSizeColumns);
    const int lastColumn = std::min(kSizeColumns, firstColumn + kBurstTearExcerptColumns - 1);
    // The doubled backslash prints as one, before the line break. It parts the two headings of the
    // corner: masses run down the rows, sizes across the columns.
    table.titles = {"Строка", "m, кг \\\nd, мм"};
    for (int c = firstColumn; c <= lastColumn; ++c) {
        table.titles.push_back(
            Join({"Столбец ", std::to_string(c), "\n", SizeBandText(c, separator)}));
    }
    for (int r = firstRow; r < firstRow + kBurstTearExcerptRows && r <= kMassRows; ++r) {
        std::vector<std::string> row = {std::to_string(r), MassBandText(r, separator)};
        for (int c = firstColumn; c <= lastColumn; ++c) {
            // The table is read with indices from 1, the same ones the band texts take, so no
            // shift is needed.
            row.push_back(FormatNumber(static_cast<long double>(cells(r, c)), separator));
        }
        // As in EctExcerpt, the marks count within the excerpt. For mass row 7 the excerpt starts
        // at row 3, and the marked body row is 4.
        if (r == result.massRow) {
            table.markedRow = static_cast<int>(table.rows.size());
            table.markedColumn = 2 + result.sizeColumn - firstColumn;
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

// Runs the same way under every scenario. Burst and tear share one row and one column, so the
// lookup is explained once and followed by two excerpts.
void WriteBurstAndTear(NoteWriter& note, const BoxInput& input, const CalcResult& result) {
    const char32_t separator = note.separator();
    note.Add(NoteBlockKind::Heading,
             "5. Сопротивление продавливанию и сопротивление разрыву по линии рилевки");
    note.Add(NoteBlockKind::Lead,
             "Определяющий размер d — наименьший из внутренних размеров ящика:");
    // Sizes of 400, 300 and 200 give d = 200, which falls into column 5, printed below as "187,5 <
    // d < 212,5".
    note.Add(NoteBlockKind::Formula,
             Join({"d = min(", note.Number(input.length), "; ", note.Number(input.width), "; ",
                   note.Number(input.height), ") = ", note.Number(result.sizeBasis), " мм"}));
    note.Add(NoteBlockKind::Line,
             Join({"Строка таблиц — по массе брутто m = ", note.Number(input.grossMass),
                   " кг: строка ", std::to_string(result.massRow), " (",
                   MassBandCondition(result.massRow, separator), ")."}));
    note.Add(NoteBlockKind::Line,
             Join({"Столбец таблиц — по размеру d = ", note.Number(result.sizeBasis),
                   " мм: столбец ", std::to_string(result.sizeColumn), " (",
                   SizeBandCondition(result.sizeColumn, separator), ")."}));
    note.Add(NoteBlockKind::Remark,
             "Строки и столбцы таблиц — интервалы массы m, кг, и размера d, мм: квадратная "
             "скобка — граница входит в интервал, круглая — не входит. Обе таблицы действуют "
             "при любом сценарии нагрузки.");
    // Both conclusions end with this text, as the two tables are read at the same place.
    const std::string cell = Join({" (строка ", std::to_string(result.massRow), ", столбец ",
                                   std::to_string(result.sizeColumn), ")"});
    note.Add(NoteBlockKind::Caption,
             "Требуемое сопротивление продавливанию, МПа (фрагмент таблицы; использованная "
             "ячейка выделена):");
    note.AddTable(BurstTearExcerpt(BurstTable, result, separator));
    note.Add(NoteBlockKind::Conclusion,
             Join({LabelValue(CaptionOf(&ResultTexts::burstText).label, result.burstText), " МПа",
                   cell}));
    note.Add(NoteBlockKind::Caption,
             "Требуемое сопротивление разрыву по линии рилевки, кН/м (фрагмент таблицы; "
             "использованная ячейка выделена):");
    note.AddTable(BurstTearExcerpt(TearTable, result, separator));
    note.Add(NoteBlockKind::Conclusion,
             Join({LabelValue(CaptionOf(&ResultTexts::tearText).label, result.tearText), " кН/м",
                   cell}));
}

// ---- 6. Марка -------------------------------------------------------------------------

// A grade's value beside the requirement: "1,2 ≥ 1,1" or "0,7 < 1,1", by
// the sign of the engine's margin.
std::string Compared(const NoteWriter& note, double value, double margin,
                     const std::string& requirement) {
    // A margin of exactly 0 gives "≥", in line with the rule that a value equal to the requirement
    // is enough.
    return Join({note.Number(value), margin < 0 ? " < " : " ≥ ", requirement});
}

// Sets the requirements out, then every assessed grade against them, then the outcome. The
// judgements come ready in `grades`; this function puts them into words.
void WriteGradeChoice(NoteWriter& note, const BoxInput& input, const CalcResult& result,
                      const GradeAssessments& grades) {
    note.Add(NoteBlockKind::Heading, "6. Выбор марки гофрокартона");
    const bool edgeCrushCounts = result.scenario != LoadScenario::ProductBearsLoad;
    // Where the product bears the load, edge crush is no requirement at all, so the experimental
    // case is not considered.
    const bool beyond = edgeCrushCounts && result.edgeCrushText == kExperimentalText;
    // A number gets its unit. In the other two cases the result text is in words and follows a
    // dash instead.
    const std::string edgeCrushRequirement =
        edgeCrushCounts && !beyond ? result.edgeCrushText + " кН/м" : "— " + result.edgeCrushText;
    note.Add(NoteBlockKind::Line,
             Join({"Требования: сопротивление продавливанию ", result.burstText,
                   " МПа, разрыву по линии рилевки ", result.tearText, " кН/м, торцевому сжатию ",
                   edgeCrushRequirement, "."}));
    note.Add(NoteBlockKind::Line,
             "Марка подходит, когда каждое ее значение не меньше требования; выбирается самая "
             "слабая из подходящих марок.");
    note.Add(NoteBlockKind::Caption, Join({"Марки ", FamilyGenitive(input.boardType),
                                           " гофрокартона (марка, выбранная расчетом, — ►):"}));
    NoteTable table;
    table.titles = {"Марка", "Продавливание,\nМПа", "Разрыв,\nкН/м", "Торцевое\nсжатие, кН/м",
                    "Оценка"};
    for (const GradeAssessment& grade : grades) {
        const GradeRow& row = grade.grade();
        // A grade without an edge crush margin was not compared in this property. Its value then
        // stands with the result text in brackets, in place of a sign and a requirement.
        std::string edgeCrush =
            grade.edgeCrushMargin
                ? Compared(note, row.stk, *grade.edgeCrushMargin, result.edgeCrushText)
                : Join({note.Number(row.stk), " (", result.edgeCrushText, ")"});
        // The index is taken before the row is added, so it is the row's own position. When no
        // grade is reported it stays at -1 and no row is shaded.
        if (grade.reported) table.chosenRow = static_cast<int>(table.rows.size());
        table.rows.push_back({Join({grade.reported ? "► " : "", row.mark}),
                              Compared(note, row.sprd, grade.burstMargin, result.burstText),
                              Compared(note, row.sprr, grade.tearMargin, result.tearText),
                              std::move(edgeCrush), grade.reachesAll ? "подходит" : "не подходит"});
    }
    note.AddTable(std::move(table));
    note.Add(NoteBlockKind::Conclusion,
             LabelValue(CaptionOf(&ResultTexts::gradeText).label, result.gradeText));
    // An index of 0 means that the calculation named no grade. The two branches after this one
    // then tell why: P was beyond the edge crush table, or no grade reached all the requirements.
    if (result.gradeIndex != 0) {
        note.Add(NoteBlockKind::Line,
                 Join({result.gradeText, " — самая слабая марка ", FamilyGenitive(input.boardType),
                       " гофрокартона, которая подходит по всем требованиям."}));
    } else if (beyond) {
        note.Add(NoteBlockKind::Line,
                 Join({"P больше ", note.Number(EctForceLimit),
                       " Н, за пределами таблицы: марка определяется экспериментально."}));
    } else {
        note.Add(NoteBlockKind::Line,
                 Join({"Ни одна марка ", FamilyGenitive(input.boardType),
                       " гофрокартона не подходит: марка определяется экспериментально."}));
    }
}

// ---- 7. Запас прочности ----------------------------------------------------------------

void WriteMargins(NoteWriter& note, const BoxInput& input, const CalcResult& result,
                  const GradeAssessments& grades) {
    const char32_t separator = note.separator();
    note.Add(NoteBlockKind::Heading, "7. Запас прочности по маркам");
    // Each limit in the table varies one input and holds the other at its entered value, so the
    // line names both values held.
    note.Add(NoteBlockKind::Line,
             Join({"Наибольший штабель — при массе брутто ", note.Number(input.grossMass),
                   " кг; наибольшая масса брутто — при ", std::to_string(input.stackCount),
                   " шт. в штабеле."}));
    NoteTable table;
    // Ten titles, and the rows below have to give their ten cells in the same order. Each of the
    // three strengths is followed by its margin.
    table.titles = {"Марка",
                    "Продавливание,\nМПа",
                    "Запас",
                    "Разрыв,\nкН/м",
                    "Запас",
                    "Торцевое\nсжатие, кН/м",
                    "Запас",
                    "Оценка",
                    "Наибольший\nштабель, шт",
                    "Наибольшая масса\nбрутто, кг"};
    // Tells the closing remark whether the table has an arrow to explain.
    bool anyReported = false;
    for (const GradeAssessment& grade : grades) {
        const GradeRow& row = grade.grade();
        // An empty text means that no gross mass suits the grade. It is printed as "нет", the same
        // word that stands for an absent stack count.
        const std::string massLimit = MassLimitText(grade.maxMass, separator);
        if (grade.reported) {
            anyReported = true;
            table.chosenRow = static_cast<int>(table.rows.size());
        }
        // Where edge crush takes no part, its margin says why, in the
        // calculation's own words.
        table.rows.push_back({Join({grade.reported ? "► " : "", row.mark}), note.Number(row.sprd),
                              MarginText(grade.burstMargin, separator), note.Number(row.sprr),
                              MarginText(grade.tearMargin, separator), note.Number(row.stk),
                              grade.edgeCrushMargin ? MarginText(*grade.edgeCrushMargin, separator)
                                                    : result.edgeCrushText,
                              grade.reachesAll ? "подходит" : "не подходит",
                              grade.maxStackCount ? std::to_string(*grade.maxStackCount) : "нет",
                              massLimit.empty() ? "нет" : massLimit});
    }
    note.AddTable(std::move(table));
    // What a margin is gets explained in both cases. The arrow is explained only if a row carries
    // it; otherwise the remark repeats the result's grade text, to say why no row is marked.
    note.Add(NoteBlockKind::Remark,
             anyReported ? "► марка, выбранная расчетом. Запас — превышение требования в процентах."
                         : Join({"Расчет не назвал марку: ", result.gradeText,
                                 ". Запас — превышение требования в процентах."}));
    // The range of counts and the step of the mass come from a function and a constant, so this
    // sentence follows them when they change.
    note.Add(NoteBlockKind::Remark,
             Join({"Наибольший штабель — наибольшее число ящиков (", StackRangeTextRussian(),
                   "), при котором марка еще подходит; наибольшая масса брутто — с точностью до ",
                   note.Number(kMassLimitStepKg),
                   " кг; «нет» — марка не подходит ни при каком значении."}));
}

}  // namespace

// The four band functions stand outside the unnamed namespace because the header declares them;
// the table and section writers above call them through that declaration.
std::string MassBandText(int massRow, char32_t decimalSeparator) {
    // The empty variable asks BandText for the interval form, while a name, as in the next
    // function, asks for the condition.
    return BandText(kMassBounds, massRow, decimalSeparator, {});
}
std::string MassBandCondition(int massRow, char32_t decimalSeparator) {
    return BandText(kMassBounds, massRow, decimalSeparator, "m");
}
std::string SizeBandText(int sizeColumn, char32_t decimalSeparator) {
    return BandText(kSizeBounds, sizeColumn, decimalSeparator, {});
}
// The open bands keep the variable in front: column 1 gives "d ≤ 125" and column 10 "d ≥ 312,5".
std::string SizeBandCondition(int sizeColumn, char32_t decimalSeparator) {
    return BandText(kSizeBounds, sizeColumn, decimalSeparator, "d");
}

// `decimalSeparator` has to match the result texts, because numbers formatted here stand beside
// them and are compared with them as strings. With a comma here and "617.4" in the result, P would
// read "617,4 ≈ 617.4" and the note would claim a rounding.
CalcNote BuildCalcNote(const ReportPageContent& page, const BoxInput& input,
                       const CalcResult& result, const GradeAssessments& grades,
                       char32_t decimalSeparator) {
    NoteWriter note(decimalSeparator);
    note.Add(NoteBlockKind::Title, "Расчетная записка");
    note.Add(NoteBlockKind::Subtitle, "Расчет характеристик гофрокартона по ГОСТ 9142-2014");
    note.Add(NoteBlockKind::Subtitle, "Дата формирования: " + page.dateTimeText);
    note.Add(NoteBlockKind::Subtitle, Join({"Программа: ", kDisplayName, " ", kVersion}));
    // The section numbers are part of the heading texts, so adding, removing or moving a call here
    // means renumbering the headings as well.
    WriteInputs(note, page);
    WriteCoefficients(note, page, result);
    WriteCompression(note, input, result);
    WriteEdgeCrush(note, input, result);
    WriteBurstAndTear(note, input, result);
    WriteGradeChoice(note, input, result, grades);
    WriteMargins(note, input, result, grades);
    return note.Take();
}

}  // namespace tarvex
