#pragma once

#include "codec/DecodedFile.h"
#include "core/Uuid.h"
#include "loops/SavedLoop.h"
#include "progression/SavedProgression.h"
#include "store/AppSettings.h"
#include "store/StoreLoad.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zemtrio {

// The store's files under one root, read and written on the calling thread. LocalStore runs these one at a
// time on its queue; the command-line tool reads through them directly.
// Loading never writes. A missing file gives defaults or an empty list; a damaged one gives what could be read
// of it and says so; a file that cannot be read at all (permissions, I/O, a store folder that is a file) or is
// not a regular file (a FIFO, a device) throws, since its content is not known to be empty. Saving keeps a damaged file
// aside before it replaces it, and refuses to replace a file it cannot read. Writers hold the StoreLock. Everything but
// loading throws PlatformError or a file-system or export error.
class StoreFiles {
public:
  static constexpr const char* settingsFile = "settings.json";
  static constexpr const char* progressionsFile = "progressions.json";
  static constexpr const char* loopsFile = "loops.json";
  static constexpr const char* loopsFolder = "Loops";
  // Inside the loops folder: the audio that no saved loop names, kept for the user rather than removed.
  static constexpr const char* unclaimedFolder = "Unclaimed";

  // Without a root: the user's store (StoreLocation). A relative root is taken from the working folder now.
  // Touches no file.
  // Exported files go to `temporaryDirectory`.
  explicit StoreFiles(const std::optional<std::filesystem::path>& rootDirectory = std::nullopt,
                      std::filesystem::path temporaryDirectory = std::filesystem::temp_directory_path());

  // The root, created with its parents if missing; throws when there is no home folder to put it in.
  std::filesystem::path directory() const;
  // Where the store's file of that name is, without touching anything; none without a home folder.
  std::optional<std::filesystem::path> pathOf(const char* name) const {
    return root_ ? std::optional(*root_ / name) : std::nullopt;
  }

  StoreLoad<AppSettings> loadSettings() const;
  KeptAside saveSettings(const AppSettings& settings) const;
  StoreLoad<std::vector<SavedProgression>> loadProgressions() const;
  KeptAside saveProgressions(const std::vector<SavedProgression>& progressions) const;
  // Every loop normalised: version 2, and only the stems whose files are present inside the store.
  StoreLoad<std::vector<SavedLoop>> loadLoops() const;
  KeptAside saveLoops(const std::vector<SavedLoop>& loops) const;

  // A copy with fresh identities, " copy" after the name, dates of now and its own copies of the stem files
  // under Loops/<new id>/. Saves no list.
  SavedLoop duplicateLoop(const SavedLoop& loop) const;
  // Removes Loops/<loop id>/ with its contents; refuses (the store's error) when Loops is not a real folder.
  void deleteAudio(const Uuid& loopID) const;
  // Removes the files of the loop's audio folder that none of its stems names, but not those still being
  // written: a hidden one (a stem is staged under a hidden name) or the stem of a layer in
  // `layersBeingFinalised` (written before the loop names it).
  void pruneAudio(const SavedLoop& loop, const std::unordered_set<Uuid>& layersBeingFinalised) const;
  // With the loops loaded at start-up: moves the audio folders of other loops, and the files in theirs that none
  // of their stems names, into Loops/Unclaimed/ (Loops/Unclaimed/<loop id>/<file>), never replacing anything
  // there; removes hidden work files from the folders of those loops and temporary files that writes interrupted
  // by a crash left in the root. Recorded audio is never removed. Only when the loops file reads whole, and never
  // the audio of a loop that a kept-aside loops file names. Returns where each moved entry now is.
  std::vector<std::filesystem::path> cleanupOrphanedAudio(const std::vector<SavedLoop>& loops) const;
  // Removes the temporary files that writes interrupted by a crash left in the root: by whoever holds the lock.
  void removeWriteLeftovers() const;
  // Writes the loop as a Standard MIDI File into the temporary directory, named by ExportFileName.
  std::filesystem::path exportURL(const SavedLoop& loop) const;
  // The loop as a Standard MIDI File at `path`, written atomically.
  static void writeMIDIFile(const SavedLoop& loop, const std::filesystem::path& path);

  // The file of a stem's relative name; throws the invalid stem path error for a name leading outside.
  std::filesystem::path audioURL(const std::string& relativeFilename) const;

private:
  template <typename Value, typename Decode> StoreLoad<Value> load(const char* name, Decode decode) const;
  using Produce = std::function<void(const std::function<void(std::string_view)>&)>;

  StoreLoad<std::vector<SavedLoop>> loadLoopsAsStored() const;
  template <typename Record>
  StoreLoad<std::vector<Record>> readList(const char* name,
                                          DecodedFile<std::vector<Record>> (*read)(std::istream&)) const;
  KeptAside writeText(const char* name, bool storedFileDamaged, const std::string& text) const;
  KeptAside replace(const char* name, bool storedFileDamaged, const Produce& produce) const;
  std::set<std::string> loopIDsNamedAside(const std::filesystem::path& root) const;
  SavedLoop normalised(SavedLoop loop) const;
  bool stemFileExists(const std::string& relativeFilename) const;
  std::vector<AudioStemReference> copiedStems(const std::vector<AudioStemReference>& stems, const Uuid& newLoopID,
                                              const std::unordered_map<Uuid, Uuid>& newLayerIDs) const;

  std::optional<std::filesystem::path> root_;
  std::filesystem::path temporary_;
};

} // namespace zemtrio
