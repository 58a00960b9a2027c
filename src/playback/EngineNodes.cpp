/*
 * Attaches the engine's mixers and players to a graph and starts the players that are free to run.
 * Mixers come first, because each player is attached to one.
 */
#include "playback/EngineNodes.h"

namespace zemtrio {

EngineNodes EngineNodes::build(AudioGraph& graph, const AudioFormat& pianoFormat, Executor& main) {
  EngineNodes nodes;
  nodes.graph = &graph;
  MixerNode& output = graph.mainMixer();
  nodes.pianoMixer = &graph.attachMixer(output);
  nodes.clickMixer = &graph.attachMixer(output);
  nodes.loopMixer = &graph.attachMixer(output);
  const AudioFormat& outputFormat = graph.outputFormat();
  nodes.clickPlayer = &graph.attachPlayer(outputFormat, *nodes.clickMixer);
  nodes.progressionPlayer = &graph.attachPlayer(outputFormat, *nodes.pianoMixer);
  nodes.pianoVoices = PianoVoicePool::make(graph, pianoFormat, *nodes.pianoMixer, main);
  // A reference to the array's slot: through a copy the slots would stay null and playAll() would
  // fail.
  for (PlayerNode*& player : nodes.ukulelePreviewPlayers) player = &graph.attachPlayer(outputFormat, *nodes.pianoMixer);
  nodes.clicks = ClickSounds::make(outputFormat);
  // Comes last, since it goes through every pointer set above except the progression player.
  nodes.playAll();
  return nodes;
}

void EngineNodes::playAll() const {
  clickPlayer->play();
  pianoVoices->playAll();
  for (PlayerNode* player : ukulelePreviewPlayers) player->play();
}

} // namespace zemtrio
