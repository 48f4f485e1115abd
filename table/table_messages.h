#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/calc_types.h"
#include "table/column_names.h"
#include "table/text_encoding.h"

namespace tarvex::table {

// The messages of a row and of a header, in the table's language. The English
// wording is the program's own from its first version; the Russian one says
// the same facts, and adds the cause where the engine knows it.

// A value of the stack, board or a flag column that is not acceptable.
// `column` is a Column.
std::string InvalidValueMessage(std::string_view text, int column, Language language);

// A number text of the row that did not read: `engineMessage` is the
// engine's (not a number, or beyond the double range).
std::string NumberMessage(std::string_view text, const std::string& engineMessage,
                          char32_t decimalSeparator, Language language);

// The calculation's failure.
std::string CalcErrorMessage(const CalcError& error, Language language);

// The row holds more non-blank fields (or cells) than the header names.
std::string ExtraFieldsMessage(std::size_t count, bool cells, std::size_t width, Language language);
std::string UnterminatedMessage(Language language);
// The row's bytes do not decode in `encoding`.
std::string UndecodableMessage(Encoding encoding, Language language);

// The header's faults. `columns` are Column values.
std::string MissingColumnsMessage(const std::vector<int>& columns, Language language);
std::string DuplicateColumnMessage(std::string_view key, std::string_view title, Language language);
std::string UnitMessage(std::string_view field, int column, std::string_view unit,
                        Language language);

}  // namespace tarvex::table
