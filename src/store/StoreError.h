#pragma once

#include "platform/runtime/PlatformError.h"

namespace zemtrio {

// The errors store operations report, all as PlatformError values.
namespace StoreError {

// Domains of the errors the store passes on from below it.
inline constexpr const char* fileDomain = "POSIX";
inline constexpr const char* encodingDomain = "ZemtrioEncoding";
inline constexpr const char* exportDomain = "ZemtrioMIDIExport";

inline constexpr int invalidStemPathCode = 1;
inline constexpr int audioFolderNotInStoreCode = 2;
inline constexpr int storeInUseCode = 3;
inline constexpr int changedElsewhereCode = 4;

// The store's own errors: a stem's relative name that leads outside the store; a "Loops" folder that is a link
// (removing through it could remove files outside the store); another process holding the store's lock.
PlatformError invalidStemPath();
PlatformError audioFolderNotInStore();
PlatformError storeInUse();
// One of the store's files was written by another program after this one read it: what this one would save rests
// on what it read, so it saves nothing rather than lose the other's work.
PlatformError changedElsewhere(const char* file);
// A value that cannot be written as JSON that reads back (a number that is not finite, text that is not UTF-8).
PlatformError encodingFailed(const char* what);
// The exception being handled, as the error the caller sees: file-system errors keep their errno code, the
// exporter's its code; anything else is an encoding error. Only inside a catch block.
PlatformError fromCurrentException();

} // namespace StoreError

} // namespace zemtrio
