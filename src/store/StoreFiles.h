#pragma once

#include "looper/SavedLoop.h"
#include "progression/SavedProgression.h"
#include "progression/Uuid.h"
#include "store/AppSettings.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The store's files under one root, read and written on the calling thread. LocalStore runs these one at a
// time on its queue; the command-line tool reads through them directly. Loading never fails and never writes
// (a missing or unreadable file gives defaults or an empty list); everything else throws PlatformError or a
// file-system or export error.
class StoreFiles {
public:
  static constexpr const char* settingsFile = "settings.json";
  static constexpr const char* progressionsFile = "progressions.json";
  static constexpr const char* loopsFile = "loops.json";
  static constexpr const char* loopsFolder = "Loops";

  // Without a root: the user's store (StoreLocation). A relative root is taken from the working folder now.
  // Touches no file.
  explicit StoreFiles(const std::optional<std::filesystem::path>& rootDirectory = std::nullopt);

  // The root, created with its parents if missing; throws when there is no home folder to put it in.
  std::filesystem::path directory() const;

  AppSettings loadSettings() const;
  void saveSettings(const AppSettings& settings) const;
  std::vector<SavedProgression> loadProgressions() const;
  void saveProgressions(const std::vector<SavedProgression>& progressions) const;
  // Every loop normalised: version 2, and only the stems whose files are present inside the store.
  std::vector<SavedLoop> loadLoops() const;
  void saveLoops(const std::vector<SavedLoop>& loops) const;

  // A copy with fresh identities, " copy" after the name, dates of now and its own copies of the stem files
  // under Loops/<new id>/. Saves no list.
  SavedLoop duplicateLoop(const SavedLoop& loop) const;
  // Removes Loops/<loop id>/ with its contents.
  void deleteAudio(const Uuid& loopID) const;
  // Removes the files of the loop's audio folder that none of its stems names.
  void pruneAudio(const SavedLoop& loop) const;
  // Removes the audio folders of loops not in the set, hidden work files inside the others, and temporary
  // files that writes interrupted by a crash left in the root.
  void cleanupOrphanedAudio(const std::unordered_set<Uuid>& validLoopIDs) const;
  // Writes the loop as a Standard MIDI File into the temporary folder, named by ExportFileName.
  std::filesystem::path exportURL(const SavedLoop& loop) const;
  // The loop as a Standard MIDI File at `path`, written atomically.
  static void writeMIDIFile(const SavedLoop& loop, const std::filesystem::path& path);

  // The file of a stem's relative name; throws the invalid stem path error for a name leading outside.
  std::filesystem::path audioURL(const std::string& relativeFilename) const;

private:
  std::optional<nlohmann::json> readJson(const char* name) const;
  void encode(const nlohmann::json& value, const char* name) const;
  SavedLoop normalised(SavedLoop loop) const;
  bool stemFileExists(const std::string& relativeFilename) const;
  std::vector<AudioStemReference> copiedStems(const std::vector<AudioStemReference>& stems, const Uuid& newLoopID,
                                              const std::unordered_map<Uuid, Uuid>& newLayerIDs) const;
  void removeWriteLeftovers(const std::filesystem::path& root) const;

  std::optional<std::filesystem::path> root_;
};
