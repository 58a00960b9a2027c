#pragma once

namespace zemtrio {

// Which theory the naming operations follow. `standard` is the system's own: black keys spelled by the spelling
// key's sharp or flat table, numerals by the degree's diatonic quality. `strict` is a theory textbook's: every key
// spells with its own signature, numerals follow the chord's own quality, template labels are taken as written.
enum class TheoryRules { standard, strict };

} // namespace zemtrio
