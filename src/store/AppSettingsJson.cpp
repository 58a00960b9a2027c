/*
 * Maps the settings record to a JSON object and back, the two directions mirroring each other key
 * by key. Writing puts in nine fields unconditionally and adds the others only when they hold a
 * value or differ from their default. Reading demands those nine and lets the others be absent,
 * save the source name when the keyboard choice calls for it. A new field therefore needs both
 * directions, and has to be optional here if existing files are to stay readable.
 */
#include "store/AppSettingsJson.h"

#include <string>

namespace zemtrio {

using namespace JsonCoding;

namespace {

template <typename Enum, std::size_t Count>
Enum enumMember(const Json& object, const std::string& key, const EnumTable<Enum, Count>& table) {
  return readEnum(require(object, key), key, table);
}

bool boolMember(const Json& object, const std::string& key) { return readBool(require(object, key), key); }

// A number outside the three choices, such as 7, is refused rather than rounded to the nearest,
// and that fails the whole read.
int readKeepMinutes(const Json& value) {
  const int minutes = readInt<int>(value, "keepMinutes");
  if (minutes != 1 && minutes != 5 && minutes != 10) throw mismatch("keepMinutes", "1, 5 or 10");
  return minutes;
}

} // namespace

Json toJson(const AppSettings& settings) {
  Json result = {{"showScaleDegrees", settings.showScaleDegrees},
                 {"accidental", std::string(toString(settings.accidental))},
                 {"soundEnabled", settings.soundEnabled},
                 {"playStyle", std::string(toString(settings.playStyle))},
                 {"difficulty", std::string(toString(settings.difficulty))},
                 {"soloLoop", std::string(toString(settings.soloLoop))},
                 {"listenEnabled", settings.listenEnabled},
                 {"countInEnabled", settings.countInEnabled},
                 {"quantizationStrength", settings.quantizationStrength}};
  // An unset optional gets no key instead of a null, and reading the absent key leaves it unset
  // again.
  if (settings.preferredMIDIDeviceID) result["preferredMIDIDeviceID"] = *settings.preferredMIDIDeviceID;
  if (settings.audioLatencyFineAdjustmentMilliseconds)
    result["audioLatencyFineAdjustmentMilliseconds"] = *settings.audioLatencyFineAdjustmentMilliseconds;
  if (settings.ukuleleStyleSetting)
    result["ukuleleStyleSetting"] = std::string(toString(*settings.ukuleleStyleSetting));
  if (!settings.autoConnectAudioPorts) result["autoConnectAudioPorts"] = false;
  if (settings.keyboardAudio != KeyboardAudioSetting::automatic)
    result["keyboardAudio"] = std::string(toString(settings.keyboardAudio));
  // Written even when the name is empty, because the reader requires this key whenever the choice
  // is source.
  if (settings.keyboardAudio == KeyboardAudioSetting::source)
    result["keyboardAudioSource"] = settings.keyboardAudioSource;
  if (settings.strictTheory) result["strictTheory"] = true;
  if (!settings.keepWhatIPlay) result["keepWhatIPlay"] = false;
  // Compared with a default record, so 10 is left out and 5 is written. Changing that default
  // would also change what files without the key mean.
  if (settings.keepMinutes != AppSettings{}.keepMinutes) result["keepMinutes"] = settings.keepMinutes;
  return result;
}

template <> AppSettings fromJson<AppSettings>(const Json& value) {
  requireObject(value, "settings");
  // Starts from the defaults, which stand wherever an optional key is absent. A throw further down
  // discards this local record, so no half-read settings get out.
  AppSettings settings;
  settings.showScaleDegrees = boolMember(value, "showScaleDegrees");
  settings.accidental = enumMember(value, "accidental", accidentalPreferenceTexts);
  settings.soundEnabled = boolMember(value, "soundEnabled");
  settings.playStyle = enumMember(value, "playStyle", pianoPlayStyleTexts);
  settings.difficulty = enumMember(value, "difficulty", difficultyTexts);
  settings.soloLoop = enumMember(value, "soloLoop", soloLoopTexts);
  settings.listenEnabled = boolMember(value, "listenEnabled");
  if (const Json* device = optionalMember(value, "preferredMIDIDeviceID"))
    settings.preferredMIDIDeviceID = readInt<std::int32_t>(*device, "preferredMIDIDeviceID");
  settings.countInEnabled = boolMember(value, "countInEnabled");
  settings.quantizationStrength = readDouble(require(value, "quantizationStrength"), "quantizationStrength");
  // Kept as stored, even beyond the limit: the clamp is applied only when the effective value is
  // asked for.
  if (const Json* latency = optionalMember(value, "audioLatencyFineAdjustmentMilliseconds"))
    settings.audioLatencyFineAdjustmentMilliseconds = readDouble(*latency, "audioLatencyFineAdjustmentMilliseconds");
  if (const Json* style = optionalMember(value, "ukuleleStyleSetting"))
    settings.ukuleleStyleSetting = readEnum(*style, "ukuleleStyleSetting", ukuleleStyleTexts);
  if (const Json* connect = optionalMember(value, "autoConnectAudioPorts"))
    settings.autoConnectAudioPorts = readBool(*connect, "autoConnectAudioPorts");
  // Has to be read before the test below, which decides by it whether a name is required. With any
  // other choice a name in the file is ignored and the field stays empty.
  if (const Json* keyboardAudio = optionalMember(value, "keyboardAudio"))
    settings.keyboardAudio = readEnum(*keyboardAudio, "keyboardAudio", keyboardAudioSettingTexts);
  // The source's name belongs to the source choice alone.
  if (settings.keyboardAudio == KeyboardAudioSetting::source)
    settings.keyboardAudioSource = readString(require(value, "keyboardAudioSource"), "keyboardAudioSource");
  if (const Json* strict = optionalMember(value, "strictTheory"))
    settings.strictTheory = readBool(*strict, "strictTheory");
  if (const Json* keep = optionalMember(value, "keepWhatIPlay")) settings.keepWhatIPlay = readBool(*keep, "keepWhatIPlay");
  if (const Json* minutes = optionalMember(value, "keepMinutes")) settings.keepMinutes = readKeepMinutes(*minutes);
  return settings;
}

} // namespace zemtrio
