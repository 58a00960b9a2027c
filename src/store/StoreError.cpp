/*
 * Builds the PlatformError values the store reports and turns an exception caught elsewhere into
 * one. The factories return the error rather than throw it, so the caller has to throw. The
 * store's own failures share the storage domain and differ by code, while failures from below keep
 * their own domain.
 */
#include "store/StoreError.h"

#include "loops/ExportError.h"

#include <exception>
#include <filesystem>
#include <system_error>

namespace zemtrio {

namespace StoreError {

PlatformError invalidStemPath() {
  return PlatformError(PlatformError::storageDomain, invalidStemPathCode, "Invalid audio stem path.");
}

PlatformError audioFolderNotInStore() {
  return PlatformError(PlatformError::storageDomain, audioFolderNotInStoreCode,
                       "The audio folder of the store is a link to elsewhere; nothing was removed.");
}

PlatformError storeInUse() {
  return PlatformError(PlatformError::storageDomain, storeInUseCode,
                       "Another Zemtrio program is using the store; close it and try again.");
}

PlatformError changedElsewhere(const char* file) {
  return PlatformError(PlatformError::storageDomain, changedElsewhereCode,
                       std::string("Another Zemtrio program changed ") + file +
                           " after this one read it, so nothing was saved over it; open Zemtrio again to see both.");
}

// The code is 0 for each encoding error, so only the text tells them apart.
PlatformError encodingFailed(const char* what) { return PlatformError(encodingDomain, 0, what); }

PlatformError fromCurrentException() {
  try {
    // Rethrowing lets the handlers below sort the exception by type; with none in flight this
    // would end in std::terminate.
    throw;
  } catch (const PlatformError& error) {
    return error;
  } catch (const std::filesystem::filesystem_error& error) {
    // filesystem_error derives from system_error, so its handler must stand first or it would
    // never run. An empty path adds no suffix.
    const std::string path = error.path1().empty() ? "" : ": " + error.path1().string();
    return PlatformError(fileDomain, error.code().value(), error.code().message() + path);
  } catch (const std::system_error& error) {
    return PlatformError(fileDomain, error.code().value(), error.what());
  } catch (const ExportError& error) {
    return PlatformError(exportDomain, error.code(), error.what());
  } catch (const std::exception& error) {
    return encodingFailed(error.what());
  }
}

} // namespace StoreError

} // namespace zemtrio
