/*
 * Builds the MIDI, listening, audio and storage services from one environment. MIDI and audio
 * share its backend, and both share its clock with listening, so their times can be compared; the
 * store works on a queue of its own.
 */
#include "model/ModelServices.h"

namespace zemtrio {

ModelServices::ModelServices(const AppEnvironment& environment)
    : midi(MIDIService::make(environment.backend.midi(), environment.main, environment.midiStateQueue,
                             environment.clock)),
      listen(std::make_unique<ListenEngine>(candidateLifetime, environment.main, environment.clock)),
      audio(NativeAudioEngine::make(environment.backend, environment.samples,
                                    {environment.main, environment.progressionQueue, environment.ukulelePreviewQueue},
                                    environment.clock)),
      store(std::make_unique<LocalStore>(environment.storeQueue, environment.storeRoot, environment.temporaryFolder)) {}

} // namespace zemtrio
