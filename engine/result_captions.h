#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/calc_types.h"

namespace tarvex {

// How each result is named, in the order of kResultTexts: the caption of its
// label in the window (its unit included), and the shorter label the report
// page and the note write before its value.
struct ResultCaption {
    std::string_view caption;
    std::string_view label;
};
inline constexpr std::array<ResultCaption, kResultTexts.size()> kResultCaptions = {{
    {"Усилие сопротивления сжатию ящика, Н", "Усилие сопротивления сжатию ящика"},
    {"Масса груза, которую может выдержать ящик при штабелировании, кг",
     "Масса груза при штабелировании"},
    {"Сопротивление торцевому сжатию гофрокартона вдоль гофра, кН/м",
     "Сопротивление торцевому сжатию"},
    {"Сопротивление продавливанию, МПа", "Сопротивление продавливанию"},
    {"Удельное сопротивление разрыву по линии рилевки в поперечном направлении кН/м",
     "Сопротивление разрыву по линии рилевки"},
    {"Марка гофрокартона", "Марка гофрокартона"},
}};

// The names of the result that `text` holds.
constexpr const ResultCaption& CaptionOf(std::string ResultTexts::*text) {
    std::size_t i = 0;
    while (kResultTexts[i] != text) ++i;
    return kResultCaptions[i];
}

}  // namespace tarvex
