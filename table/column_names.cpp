/*
 * Recognizes table columns by their header text and supplies the names, units and help list that
 * go with them. One catalogue ties each kind and index to an English key and its Russian names,
 * and the lookups below read from it. A header field is folded to a canonical spelling, split into
 * name and unit, and compared with a list of catalogue names prepared the same way on first use.
 * The caller gets the unit back unjudged and checks it separately with UnitFits.
 */
#include "table/column_names.h"

#include <array>
#include <cstddef>
#include <vector>

#include "engine/utf8.h"

namespace tarvex::table {

namespace {

using Kind = ColumnMatch::Kind;

// Every known column: its English key, then its Russian names, the first of
// which the program uses itself (in messages for an input column, as the
// added column's name for an output column).
struct CatalogueEntry {
    // Kind and index together identify an entry. The index equals the numeric value of Column or
    // OutputColumn, so reordering either enum means renumbering the catalogue too.
    Kind kind;
    int index;
    std::string_view key;
    // Slots without a name stay empty, and code that walks the array has to skip them.
    std::array<std::string_view, 4> russian;
};

// clang-format off
constexpr CatalogueEntry kCatalogue[] = {
    {Kind::Input, 0, "length", {"Длина", "Длина гофроящика", "Длина ящика"}},
    {Kind::Input, 1, "width", {"Ширина", "Ширина гофроящика", "Ширина ящика"}},
    {Kind::Input, 2, "height", {"Высота", "Высота гофроящика", "Высота ящика"}},
    {Kind::Input, 3, "mass", {"Масса брутто", "Масса", "Масса брутто упаковки с продукцией"}},
    {Kind::Input, 4, "stack", {"Число ящиков в штабеле", "Штабель"}},
    {Kind::Input, 5, "board", {"Тип гофрокартона", "Гофрокартон"}},
    {Kind::Input, 6, "cutouts", {"Высеченные элементы", "Имеются высеченные элементы по высоте"}},
    {Kind::Input, 7, "product_load", {"Продукция воспринимает нагрузку",
                                      "Продукция воспринимает нагрузку штабеля"}},
    {Kind::Input, 8, "humid", {"Влажность 75-80%", "Хранение при влажности 75-80% (K0=1,86)"}},
    {Kind::Name, 0, "name", {"Наименование", "Название", "Ящик"}},
    {Kind::Output, 0, "force", {"Усилие, Н", "Усилие сопротивления сжатию ящика, Н"}},
    {Kind::Output, 1, "stack_mass", {"Масса груза, кг"}},
    {Kind::Output, 2, "edge_crush", {"Торцевое сжатие, кН/м",
                                     "Сопротивление торцевому сжатию гофрокартона вдоль гофра, кН/м"}},
    {Kind::Output, 3, "burst", {"Продавливание, МПа", "Сопротивление продавливанию, МПа"}},
    {Kind::Output, 4, "tear", {"Разрыв, кН/м",
        "Удельное сопротивление разрыву по линии рилевки в поперечном направлении кН/м"}},
    {Kind::Output, 5, "grade", {"Марка", "Марка гофрокартона"}},
    {Kind::Output, 6, "error", {"Ошибка"}},
    {Kind::Output, 7, "max_stack", {"Наибольший штабель, шт"}},
    {Kind::Output, 8, "max_mass", {"Наибольшая масса брутто, кг"}},
    {Kind::Output, 9, "burst_margin", {"Запас по продавливанию"}},
    {Kind::Output, 10, "tear_margin", {"Запас по разрыву"}},
    {Kind::Output, 11, "edge_crush_margin", {"Запас по торцевому сжатию"}},
    {Kind::Output, 12, "bct_mckee", {"BCT по Мак-Ки, Н"}},
    {Kind::Output, 13, "bct_ratio", {"BCT / P"}},
};
// clang-format on
constexpr int kInputCount = 9;

// A linear search by kind and index, so the order of the catalogue lines does not matter here.
const CatalogueEntry& EntryOf(Kind kind, int index) {
    for (const CatalogueEntry& entry : kCatalogue) {
        if (entry.kind == kind && entry.index == index) return entry;
    }
    return kCatalogue[0];  // not reached: every column has its entry
}

// One character of valid UTF-8 at `text[i]`, or the byte itself as it stands.
char32_t NextCharacter(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = Utf8SequenceLength(lead);
    // ASCII, a stray continuation byte and a sequence cut short by the end of the text each count
    // as one byte. The length test also keeps the loop below from reading past the text.
    if (lead < 0x80 || lead < 0xC0 || i + length > text.size()) {
        ++i;
        return lead;
    }
    // The lead byte gives its low bits and each following byte adds six more. For "Д", bytes D0
    // 94, 0x1F leaves 0x10, and shifting by six and adding 0x14 gives U+0414.
    char32_t c = length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (std::size_t k = 1; k < length; ++k) {
        c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    i += length;
    return c;
}

// The spaces, the non-breaking ones included, and the line break a
// spreadsheet cell may hold in a two-line title. Not the tab: it delimits.
bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\n' || c == U'\r' || c == U'\u00A0' || c == U'\u2007' ||
           c == U'\u202F';
}

// Both alphabets lie in unbroken ranges, so a fixed offset lowers them: U+0414 "Д" becomes U+0434
// "д". "Ё" and "ё" lie outside the Cyrillic range and need their own line. Any other character
// passes unchanged.
char32_t Folded(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c - U'A' + U'a';
    if (c >= U'А' && c <= U'Я') return c - U'А' + U'а';
    if (c == U'Ё' || c == U'ё') return U'е';
    return c;
}

// The rule's case, 'ё' and spaces, applied to the whole of `text`.
std::string Fold(std::string_view text) {
    std::string folded;
    folded.reserve(text.size());
    bool space = false;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = NextCharacter(text, i);
        if (IsSpace(c)) {
            // A space is only remembered here and written when a further character follows.
            // Leading spaces are dropped because nothing is folded yet, trailing ones because
            // nothing comes after: "  Масса   брутто " gives "масса брутто".
            space = !folded.empty();
            continue;
        }
        if (space) folded += ' ';
        space = false;
        folded += EncodeUtf8(Folded(c));
    }
    return folded;
}

// The entry pointer stays valid because it points into the constant catalogue, which lives as long
// as the program.
struct KnownName {
    std::string name;
    const CatalogueEntry* entry;
    Language language;
};

const std::vector<KnownName>& KnownNames() {
    // Built on the first call and kept, so the catalogue is not folded again for each header
    // field.
    static const std::vector<KnownName> names = [] {
        std::vector<KnownName> list;
        for (const CatalogueEntry& entry : kCatalogue) {
            list.push_back({Fold(entry.key), &entry, Language::English});
            for (const std::string_view name : entry.russian) {
                // Without this test an empty slot would become a known name "", and a blank header
                // field would match the length column. Russian names go through the same split as
                // a header field: "Усилие, Н" is stored as "усилие". A name with its unit but no
                // comma or bracket keeps the unit as part of the name.
                if (!name.empty())
                    list.push_back({NormalizeColumnName(name).name, &entry, Language::Russian});
            }
        }
        return list;
    }();
    return names;
}

}  // namespace

std::string FoldText(std::string_view text) { return Fold(text); }

NormalizedName NormalizeColumnName(std::string_view field) {
    // With no comma or opening bracket, cut is npos, so the whole field is the name and the unit
    // stays empty.
    const std::size_t cut = field.find_first_of(",([");
    NormalizedName result{Fold(field.substr(0, cut)), {}};
    if (cut != std::string_view::npos) {
        std::string_view unit = field.substr(cut + 1);
        // After a comma the unit runs to the end of the field. After a bracket it ends at the
        // first closing bracket of either shape, or at the end when there is none: "Длина (мм)"
        // gives "длина" and "мм".
        if (field[cut] != ',') {
            const std::size_t close = unit.find_first_of(")]");
            if (close != std::string_view::npos) unit = unit.substr(0, close);
        }
        result.unit = Fold(unit);
        if (result.unit.ends_with('.')) result.unit.pop_back();  // "шт."
    }
    return result;
}

std::optional<ColumnMatch> MatchColumn(std::string_view field) {
    NormalizedName normalized = NormalizeColumnName(field);
    for (const KnownName& known : KnownNames()) {
        // The whole folded name must be equal; a longer or shorter title does not match. The first
        // hit in catalogue order wins, so two entries must not share a normalized name.
        if (known.name == normalized.name) {
            return ColumnMatch{known.entry->kind, known.entry->index, known.language,
                               std::move(normalized.unit)};
        }
    }
    return std::nullopt;
}

bool IsNameColumn(std::string_view field) {
    const std::optional<ColumnMatch> match = MatchColumn(field);
    return match && match->kind == Kind::Name;
}

std::string_view InputColumnKey(int column) { return EntryOf(Kind::Input, column).key; }

std::string_view OutputColumnKey(OutputColumn column) {
    return EntryOf(Kind::Output, static_cast<int>(column)).key;
}

std::string_view InputColumnTitle(int column) { return EntryOf(Kind::Input, column).russian[0]; }

std::string_view OutputColumnName(OutputColumn column, Language language) {
    // The Russian title keeps its unit, and MatchColumn still finds it when the table is read
    // again, since "Усилие, Н" normalizes to the stored "усилие".
    const CatalogueEntry& entry = EntryOf(Kind::Output, static_cast<int>(column));
    return language == Language::Russian ? entry.russian[0] : entry.key;
}

std::string_view ExpectedUnitText(int column) {
    if (column <= 2) return "мм (mm)";
    if (column == 3) return "кг (kg)";
    if (column == 4) return "шт (pcs)";
    return {};
}

// Expects a unit already normalized by NormalizeColumnName, so "ММ" and "шт." arrive as "мм" and
// "шт". A missing unit is accepted, and columns above 4 take any note. The column bounds here must
// agree with those in ExpectedUnitText.
bool UnitFits(int column, std::string_view unit) {
    if (unit.empty() || column > 4) return true;
    // A size in centimetres or a mass in grams would be read a hundred or a
    // thousand times off: only the column's own unit may stand after it.
    if (column <= 2) return unit == "мм" || unit == "mm";
    if (column == 3) return unit == "кг" || unit == "kg";
    return unit == "шт" || unit == "pcs";
}

std::string AcceptedColumnNamesText() {
    std::string text;
    for (const CatalogueEntry& entry : kCatalogue) {
        std::string line = "  " + std::string(entry.key);
        // Pads the key to 20 characters so the names line up, with at least one space after it.
        // "length" with its indent is 8 long and gets 12 spaces; "edge_crush_margin" is 19 long
        // and gets one.
        line.resize(std::max<std::size_t>(line.size() + 1, 20), ' ');
        bool first = true;
        for (const std::string_view name : entry.russian) {
            if (name.empty()) continue;
            if (!first) line += "; ";
            line += name;
            first = false;
        }
        text += line + "\n";
    }
    return text;
}

// Nine inputs, the name column and 14 outputs make 24 lines, so an output column added to the
// count without a catalogue line stops the build. The indexes inside the lines are not compared.
static_assert(std::size(kCatalogue) == kInputCount + 1 + kOutputColumnCount);

}  // namespace tarvex::table
