#pragma once

#include "platform/PlatformError.h"

// The errors store operations report, all as PlatformError values.
namespace StoreError {

// Domains of the errors the store passes on from below it.
inline constexpr const char* fileDomain = "POSIX";
inline constexpr const char* encodingDomain = "ZemtrioEncoding";
inline constexpr const char* exportDomain = "ZemtrioMIDIExport";

inline constexpr int invalidStemPathCode = 1;

// The store's own error: a stem's relative name that leads outside the store.
PlatformError invalidStemPath();
// A value that cannot be written as JSON that reads back (a number that is not finite, text that is not UTF-8).
PlatformError encodingFailed(const char* what);
// The exception being handled, as the error the caller sees: file-system errors keep their errno code, the
// exporter's its code; anything else is an encoding error. Only inside a catch block.
PlatformError fromCurrentException();

} // namespace StoreError
