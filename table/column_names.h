#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvex::table {

// The language a table speaks: that of the name its header gives the length
// column. It chooses the names of the columns the program adds and the
// wording of the row and header messages.
enum class Language { English, Russian };

// The columns the program writes after the input's: the result texts, the
// error, then the margins (see MarginTextsOf).
enum class OutputColumn : int {
    Force,
    StackMass,
    EdgeCrush,
    Burst,
    Tear,
    Grade,
    Error,
    MaxStack,
    MaxMass,
    BurstMargin,
    TearMargin,
    EdgeCrushMargin,
    BctMcKee,  // the McKee estimate of the row's grade (--mckee)
    BctRatio,
};
inline constexpr int kOutputColumnCount = 14;
inline constexpr int kResultColumnCount = 7;   // Force ... Error; the margins follow
inline constexpr int kMarginColumnEnd = 12;    // the margins end here; the estimate follows

// A header field with the matching rule applied: no regard to case (Latin and
// Cyrillic), 'ё' as 'е', every run of spaces (the non-breaking ones and line
// breaks included, not tabs) as one space, spaces around dropped, and
// whatever follows the first comma or opening bracket taken as the unit and
// set apart ("Масса брутто, кг" is "масса брутто" with the unit "кг").
struct NormalizedName {
    std::string name;
    std::string unit;  // without its comma or brackets, normalized as the name
};
NormalizedName NormalizeColumnName(std::string_view field);
// The rule's case, 'ё' and spaces alone, as values (a board name, да, нет)
// are compared.
std::string FoldText(std::string_view text);

// What a header field names, found by the matching rule.
struct ColumnMatch {
    enum class Kind { Input, Name, Output } kind;
    int index = 0;  // a Column for Input, an OutputColumn for Output
    Language language = Language::English;
    std::string unit;  // the field's unit part
};
std::optional<ColumnMatch> MatchColumn(std::string_view field);
// Whether the field names the column of the boxes' names ("name", "Наименование").
bool IsNameColumn(std::string_view field);

// The English key of an input column (a Column) or of an output column.
std::string_view InputColumnKey(int column);
std::string_view OutputColumnKey(OutputColumn column);
// The Russian name of an input column as messages give it ("Длина").
std::string_view InputColumnTitle(int column);
// The name the program gives an output column it adds, in `language`: the
// English key, or the table window's title on one line ("Усилие, Н").
std::string_view OutputColumnName(OutputColumn column, Language language);

// The units an input column accepts after its name (mm for the sizes, kg for
// the mass, pieces for the stack); empty when any note may follow it.
std::string_view ExpectedUnitText(int column);
bool UnitFits(int column, std::string_view unit);

// Every accepted name, one column a line, as --help lists them.
std::string AcceptedColumnNamesText();

}  // namespace tarvex::table
