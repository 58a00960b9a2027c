/*
 * Runs an AppModel against a simulated backend, with its executors on one virtual clock. The
 * constructor prepares the folders and keyboard, then makeModel builds the model and pumps the
 * clock until start-up and sample preparation are done. Afterwards advance pulls audio in fixed
 * cycles and keeps the left channel, while plugging, playing and restarting drive the clock
 * directly and pull no audio. A restart replaces the model but keeps the clock, backend, keyboard
 * and folders.
 */
#include "headless/HeadlessModel.h"

#include "platform/audio/PCMBuffer.h"
#include "sampler/BufferedNoteSample.h"
#include "sampler/NoteEnvelope.h"
#include "sampler/SampleBank.h"
#include "sampler/UkuleleSampleMap.h"

#include <chrono>
#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>
#include <thread>

namespace zemtrio {

namespace fs = std::filesystem;

namespace {

constexpr double toneSeconds = 0.5;
constexpr float toneLevel = 0.2F;
// The piano loads on threads of its own; start-up waits this long for them at most.
constexpr auto loadingDeadline = std::chrono::seconds(60);

// create_directory returns false when the path already exists, so a taken number leads to another
// try; other failures throw and end the loop.
fs::path newTemporaryFolder(const char* prefix) {
  std::random_device device;
  for (;;) {
    const fs::path path = fs::temp_directory_path() / (prefix + std::to_string(device()));
    if (fs::create_directory(path)) return path;
  }
}

// Equal temperament around note 69 at 440 Hz: note 57 gives 440 * 2^(-12/12) = 220 Hz. At 44,100
// Hz the half second is 22,050 frames, the same in each channel.
std::shared_ptr<const PCMBuffer> tone(const AudioFormat& format, int midi) {
  const auto frames = static_cast<std::size_t>(toneSeconds * format.sampleRate);
  auto buffer = std::make_shared<PCMBuffer>(format, frames);
  buffer->setFrameLength(frames);
  const double frequency = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
  for (std::size_t c = 0; c < format.channelCount; ++c) {
    std::span<float> samples = buffer->channel(c);
    for (std::size_t i = 0; i < frames; ++i)
      samples[i] = toneLevel * static_cast<float>(std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) /
                                                           format.sampleRate));
  }
  return buffer;
}

} // namespace

EngineSamples HeadlessModel::syntheticSamples() {
  const AudioFormat piano{44'100, 2};
  return {piano, [piano](int midi) { return tone(piano, midi); },
          [] {
            SampleBank bank;
            bank.envelope = NoteEnvelope::ukulele();
            bank.gain = SampleBank::ukuleleGain;
            for (const UkuleleSampleMap::File& file : UkuleleSampleMap::files)
              bank.samples.emplace(file.midi, BufferedNoteSample::make(tone({44'100, 1}, file.midi)));
            return bank;
          }};
}

HeadlessModel::HeadlessModel(Options options)
    : options_(std::move(options)), backend_(clock_, main_, AudioRoute{{"system:playback_1", "system:playback_2"}, {}}),
      server_(backend_, options_.serverName, options_.captureSources) {
  if (options_.storeFolder) {
    storeFolder_ = *options_.storeFolder;
  } else {
    storeFolder_ = newTemporaryFolder("zemtrio-session-");
    ownsStoreFolder_ = true;
  }
  temporaryFolder_ = newTemporaryFolder("zemtrio-session-temporary-");
  // Plugged in before makeModel, so the keyboard is already there when the model starts.
  if (options_.plugKeyboard) {
    keyboard_ = &backend_.simulatedMIDI().plug(VirtualMIDIDevice::keyboard(keyboardName));
  }
  makeModel();
}

HeadlessModel::~HeadlessModel() {
  // The model must end before its folders are removed. Removal errors go into a code because a
  // destructor must not throw, and a folder given by the caller is kept.
  model_.reset();
  std::error_code ignored;
  fs::remove_all(temporaryFolder_, ignored);
  if (ownsStoreFolder_) fs::remove_all(storeFolder_, ignored);
}

void HeadlessModel::makeModel() {
  model_ = AppModel::make(AppEnvironment{server_,
                                         options_.samples ? *options_.samples : syntheticSamples(),
                                         main_,
                                         midiState_,
                                         progression_,
                                         progressionMIDI_,
                                         loopMIDI_,
                                         ukulelePreview_,
                                         storeQueue_,
                                         clock_,
                                         storeFolder_,
                                         temporaryFolder_,
                                         options_.randomSeed});
  bool finished = false;
  model_->start([&finished] { finished = true; });
  const auto deadline = std::chrono::steady_clock::now() + loadingDeadline;
  // The piano decodes on real threads: let them finish, so that a session never depends on the machine's speed.
  while (!finished || !model_->audio().preparationFinished()) {
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the model did not start");
    // Runs what is due now without moving virtual time, while the deadline above counts real time.
    clock_.advance(0);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

void HeadlessModel::settle() { clock_.advance(0.1); }

void HeadlessModel::restart() {
  // The old model is released before a new one opens the same store folder; advancing by zero lets
  // work already due run in between.
  model_.reset();
  clock_.advance(0);
  makeModel();
}

void HeadlessModel::plug(const VirtualMIDIDevice::Description& description) {
  if (keyboard_) backend_.simulatedMIDI().unplug(*keyboard_);
  keyboard_ = &backend_.simulatedMIDI().plug(description);
  settle();
}

void HeadlessModel::unplug() {
  if (!keyboard_) return;
  backend_.simulatedMIDI().unplug(*keyboard_);
  keyboard_ = nullptr;
  settle();
}

void HeadlessModel::play(int status, int data1, int data2) {
  // With no keyboard plugged in the message is dropped and the clock is left alone.
  if (!keyboard_) return;
  keyboard_->play({static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(data1),
                   static_cast<std::uint8_t>(data2)});
  clock_.advance(0);
}

std::vector<VirtualMIDIDevice::Delivery> HeadlessModel::keyboardReceived() const {
  return keyboard_ ? keyboard_->received() : std::vector<VirtualMIDIDevice::Delivery>{};
}

// Pulls whole cycles only. At 48,000 Hz, for example, 480 frames last 0.01 s, so advancing 0.025 s
// pulls two cycles and then moves the last 0.005 s without audio. Steps shorter than a cycle
// therefore add nothing to heard_, however many are made.
void HeadlessModel::advance(double seconds) {
  const double cycle = static_cast<double>(cycleFrames) / PulledBackend::format.sampleRate;
  const double end = now() + seconds;
  clock_.advance(0);
  // The small tolerance keeps floating-point rounding from losing the last cycle when the time
  // asked for is a whole number of cycles.
  while (now() + cycle <= end + 1e-9) {
    const PCMBuffer output = backend_.device.pull(cycleFrames);
    heard_.insert(heard_.end(), output.channel(0).begin(), output.channel(0).end());
    clock_.advance(cycle);
  }
  if (end > now()) clock_.advance(end - now());
}

std::vector<float> HeadlessModel::takeHeard() { return std::exchange(heard_, {}); }

} // namespace zemtrio
