#pragma once
// A headless world whose audio renders through the loopback output, with an in-memory settings store
// and sine clips written as WAV files to a scratch folder.

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/AudioItem.h"
#include "testing/HeadlessWorld.h"

class AudioPlayer;

namespace kb {
class AudioEngine;
class SettingsStore;
}  // namespace kb

namespace kb::test {

class AudioFixture : public HeadlessWorld {
 protected:
  AudioFixture();
  ~AudioFixture() override;

  AudioEngine& engine();
  /// True when the loopback output opened (tests that listen skip otherwise).
  bool loopback();
  /// A listener at the origin facing +z (+x on its right).
  void addListener();

  /// A sine WAV `seconds` long (48 kHz mono) at `amplitude`; returns its absolute path.
  std::string toneFile(const std::string& name, double seconds, double amplitude = 0.5, double hz = 440.0);
  /// An item playing the given files.
  static AudioItem item(std::string name, std::vector<std::string> files, float volume = 1.0f);
  /// An object with an AudioSource and an AudioPlayer holding `items`.
  AudioPlayer& makePlayer(std::vector<AudioItem> items);

  /// Renders `seconds` of output in small blocks, advancing the world one frame per 1/60 s.
  struct Levels {
    double left = 0, right = 0;  ///< RMS per channel
    double peak = 0;
  };
  Levels listen(double seconds);

  std::filesystem::path scratch;

 private:
  std::unique_ptr<SettingsStore> m_previousStore;
};

}  // namespace kb::test
