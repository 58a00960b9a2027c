/*
 * Gives each PresentedSheet a text and finds the sheet again from it, with both directions reading
 * the same table.
 */
#pragma once

#include "core/EnumTable.h"

#include <array>
#include <optional>
#include <string_view>

namespace zemtrio {

// The sheet shown over the main screen.
enum class PresentedSheet { library, saved, settings, loops };

// A new sheet needs its row here and a larger count.
inline constexpr EnumTable<PresentedSheet, 4> presentedSheetTexts{{{
    {PresentedSheet::library, "library"},
    {PresentedSheet::saved, "saved"},
    {PresentedSheet::settings, "settings"},
    {PresentedSheet::loops, "loops"},
}}};

inline std::string_view toString(PresentedSheet value) { return presentedSheetTexts.text(value); }
inline std::optional<PresentedSheet> presentedSheetFromString(std::string_view text) {
  return presentedSheetTexts.parse(text);
}

} // namespace zemtrio
