#pragma once

#include "core/EnumTable.h"

#include <array>
#include <optional>
#include <string_view>

namespace zemtrio {

// The main screen shown: learning chords, or the looper.
enum class AppWorkspace { learn, looper };

inline constexpr EnumTable<AppWorkspace, 2> appWorkspaceTexts{{{
    {AppWorkspace::learn, "learn"},
    {AppWorkspace::looper, "looper"},
}}};

inline std::string_view toString(AppWorkspace value) { return appWorkspaceTexts.text(value); }
inline std::optional<AppWorkspace> appWorkspaceFromString(std::string_view text) { return appWorkspaceTexts.parse(text); }

} // namespace zemtrio
