#include "ui/LiveApp.h"

#include "platform/host/OpenBackend.h"
#include "platform/runtime/QueueLabel.h"
#include "playback/EngineSamples.h"
#include "sampler/SampleResources.h"

#include <future>

namespace zemtrio {

namespace {

// The stored settings say whether our ports join the system's; the model tells the backend once they are read.
BackendOptions withoutJoiningPorts(BackendOptions options) {
  options.connectPorts = false;
  return options;
}

} // namespace

// The backend reports on the main executor, as the model expects its services' events.
LiveApp::LiveApp(const Options& options)
    : midiState_(QueueLabel::midiState), progression_(QueueLabel::progression),
      progressionMIDI_(QueueLabel::progressionMIDI), loopMIDI_(QueueLabel::loopMIDI),
      ukulelePreview_(QueueLabel::ukulelePreview), store_(QueueLabel::applicationIdentifier + ".store"),
      backend_(openBackend(main_, withoutJoiningPorts(options.backend))) {
  model_ =
      AppModel::make(AppEnvironment{*backend_, EngineSamples::fromFolder(SampleResources::directory()), main_,
                                    midiState_, progression_, progressionMIDI_, loopMIDI_, ukulelePreview_, store_,
                                    clock_, options.storeFolder, std::filesystem::temp_directory_path(), std::nullopt});
}

// The model goes first: its services still post to the queues and use the backend while they stop. What its MIDI
// queues still have to send (a stop's note-offs) goes out before the backend goes.
LiveApp::~LiveApp() {
  model_.reset();
  for (SerialQueue* queue : {&progressionMIDI_, &loopMIDI_}) {
    std::promise<void> sent;
    queue->post([&sent] { sent.set_value(); });
    sent.get_future().wait();
  }
}

} // namespace zemtrio
