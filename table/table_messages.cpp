/*
 * Builds the error texts for table rows and headers, in English or Russian, from values the caller
 * passes in. The functions keep no state and check nothing about the table themselves: the caller
 * has already found the fault and picks the function to word it. Most branch on the language
 * first, so what follows the English return is the Russian wording. Russian sentences about a
 * single column take its name from `kSubjects` by column number, so that array must stay in step
 * with the numbering.
 */
#include "table/table_messages.h"

#include <string>

#include "engine/number_text.h"
#include "engine/stack_count.h"
#include "engine/utf8.h"

namespace tarvex::table {

namespace {

// The input columns as a Russian sentence names them, in the order of Column.
constexpr std::string_view kSubjects[] = {
    "длина",
    "ширина",
    "высота",
    "масса брутто",
    "число ящиков в штабеле",
    "тип гофрокартона",
    "высеченные элементы",
    "продукция воспринимает нагрузку",
    "влажность 75-80%",
};

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// Only the conjunction depends on the language; the board names come from the engine in both, so
// the list reads "0, 1, A or B" or "0, 1, A или B".
std::string BoardNames(std::string_view conjunction) {
    return "0, 1, " + std::string(BoardTypeName(BoardType::ThreeLayer)) + " " +
           std::string(conjunction) + " " + std::string(BoardTypeName(BoardType::FiveLayer));
}

// Names the separator a number text should have had, where its text shows
// the other one.
std::string SeparatorHint(std::string_view text, char32_t decimalSeparator) {
    // The hint exists only for the pair ',' and '.'; with another separator in force `other` is 0
    // and the result is empty. Both are ASCII, so the casts to char below lose nothing.
    const char32_t other = decimalSeparator == U',' ? U'.' : decimalSeparator == U'.' ? U',' : 0;
    if (other == 0 || text.find(static_cast<char>(other)) == std::string_view::npos) return {};
    std::string swapped(text);
    for (char& c : swapped) {
        if (c == static_cast<char>(other)) c = static_cast<char>(decimalSeparator);
    }
    std::string ignored;
    // The hint is given only if swapping the separator is enough to make the text a number. With
    // ',' in force "12.5" is tried as "12,5"; a text that still does not read gets no hint.
    if (!TryParseNumber(swapped, decimalSeparator, ignored)) return {};
    return decimalSeparator == U',' ? ": десятичный разделитель — запятая"
                                    : ": десятичный разделитель — точка";
}

}  // namespace

// Columns 4 (stack count) and 5 (board) have their own lists of accepted values; any other column
// is worded as a flag, so a dimension or the mass must not be passed here. `column` is not
// range-checked before it indexes `kSubjects`.
std::string InvalidValueMessage(std::string_view text, int column, Language language) {
    const auto which = static_cast<std::size_t>(column);
    if (language == Language::English) {
        std::string accepted;
        if (column == 4) {
            accepted = "a whole number from " + std::to_string(kMinStackCount) + " to " +
                       std::to_string(kMaxStackCount);
        } else if (column == 5) {
            accepted = BoardNames("or");
        } else {
            accepted = "0 or 1";
        }
        return Quoted(text) + " is not a valid " + std::string(InputColumnKey(column)) +
               " value (" + accepted + ")";
    }
    std::string accepted;
    if (column == 4) {
        accepted =
            "целое от " + std::to_string(kMinStackCount) + " до " + std::to_string(kMaxStackCount);
    } else if (column == 5) {
        accepted = BoardNames("или");
    } else {
        accepted = "0 или 1, да или нет";
    }
    // For column 6 and the text "2" this gives "высеченные элементы — 0 или 1, да или нет, а не
    // '2'".
    return std::string(kSubjects[which]) + " — " + accepted + ", а не " + Quoted(text);
}

std::string NumberMessage(std::string_view text, const std::string& engineMessage,
                          char32_t decimalSeparator, Language language) {
    if (language == Language::English) return engineMessage;
    // Overflow is recognised by comparing with the engine's message text; every other message
    // counts as "not a number" and may get the separator hint.
    if (engineMessage == kOverflowMessage) return Quoted(text) + " — слишком большое число";
    return Quoted(text) + " — не число" + SeparatorHint(text, decimalSeparator);
}

std::string CalcErrorMessage(const CalcError& error, Language language) {
    if (language == Language::English) return error.message();
    std::string cause;
    // `Unnamed` leaves `cause` empty, which below both drops the prefix and changes how an invalid
    // operation is worded.
    switch (error.cause()) {
        case CalcErrorCause::Unnamed: break;
        case CalcErrorCause::ZeroLengthAndWidth: cause = "длина и ширина равны нулю"; break;
        case CalcErrorCause::LengthAndWidthCancel: cause = "сумма длины и ширины равна нулю"; break;
        case CalcErrorCause::ZeroWidth: cause = "ширина равна нулю"; break;
        case CalcErrorCause::ZeroHeight: cause = "высота равна нулю"; break;
    }
    std::string what;
    if (error.message() == kDivisionByZeroMessage) {
        what = "деление на ноль";
    } else if (error.message() == kInvalidOperationMessage) {
        // With a named zero the invalid operation is reported as 0/0; without one, as a result out
        // of range.
        what = cause.empty() ? "недопустимая операция: результат вне диапазона чисел"
                             : "неопределенность 0/0";
    } else if (error.message() == kOverflowMessage) {
        what = "переполнение: результат вне диапазона чисел";
    } else {
        // A message that matches none of the constants passes through untranslated.
        what = error.message();
    }
    // `ZeroWidth` with the division message gives "ширина равна нулю: деление на ноль".
    return cause.empty() ? what : cause + ": " + what;
}

std::string ExtraFieldsMessage(std::size_t count, bool cells, std::size_t width,
                               Language language) {
    if (language == Language::English) {
        return "the row has " + std::to_string(count) + (cells ? " cells" : " fields") +
               " but the header has " + std::to_string(width);
    }
    // The count follows the noun, so one noun form serves any number.
    return std::string(cells ? "ячеек" : "полей") + " в строке " + std::to_string(count) +
           ", а в заголовке " + std::to_string(width);
}

std::string UnterminatedMessage(Language language) {
    return language == Language::English ? "the row ends inside a quoted field"
                                         : "строка кончается внутри поля в кавычках";
}

std::string UndecodableMessage(Encoding encoding, Language language) {
    if (language == Language::English) {
        // Only an explicit `Utf8` gets the advice to try another encoding; both UTF-16 byte orders
        // share one name.
        if (encoding == Encoding::Utf8)
            return "the row is not valid UTF-8; try --encoding=windows-1251";
        return "the row is not valid " + std::string(EncodingName(encoding));
    }
    if (encoding == Encoding::Utf8)
        return "строка — не в кодировке UTF-8; попробуйте --encoding=windows-1251";
    return "строка — не в кодировке " + std::string(EncodingName(encoding));
}

std::string MissingColumnsMessage(const std::vector<int>& columns, Language language) {
    std::string list;
    for (const int column : columns) {
        if (!list.empty()) list += ", ";
        // English lists the column keys, Russian the column titles.
        list += language == Language::English ? InputColumnKey(column) : InputColumnTitle(column);
    }
    if (language == Language::English) {
        return (columns.size() == 1 ? "the header lacks the required column "
                                    : "the header lacks the required columns ") +
               list;
    }
    return (columns.size() == 1 ? "в заголовке нет обязательного столбца: "
                                : "в заголовке нет обязательных столбцов: ") +
           list;
}

std::string DuplicateColumnMessage(std::string_view key, std::string_view title,
                                   Language language) {
    if (language == Language::English) {
        return "the header names the column " + Quoted(key) + " twice";
    }
    return "столбец " + Quoted(title) + " назван в заголовке дважды";
}

std::string UnitMessage(std::string_view field, int column, std::string_view unit,
                        Language language) {
    if (language == Language::English) {
        return "the column " + Quoted(field) + " gives its values in " + Quoted(unit) + ", but " +
               std::string(InputColumnKey(column)) + " is read in " +
               std::string(ExpectedUnitText(column));
    }
    return "в столбце " + Quoted(field) + " единица " + Quoted(unit) + ", а " +
           std::string(kSubjects[static_cast<std::size_t>(column)]) + " задается в " +
           std::string(ExpectedUnitText(column));
}

}  // namespace tarvex::table
