#pragma once
// AudioSystem: the audio engine's place in the frame loop, and the clips loaded for content.

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClipCache.h"
#include "platform/audio/AudioEngine.h"
#include "platform/core/Ref.h"
#include "platform/core/WorldSystem.h"

namespace kb {

class AudioCapture;
class AudioListener;
class AudioSource;
class World;

/// Made on first use by AudioSource and AudioListener (`world.requireSystem<AudioSystem>()`).
/// A headless world uses the silent backend (voices still play out their clips in time); otherwise the
/// default output device, falling back to null output or silence (AudioEngine).
///
/// At the end of every frame (after late-frame hooks, rendering and destruction) it moves the listener
/// to its object, applies every enabled source's fields and world position, then advances the engine by
/// the real (unscaled) frame time: sounds keep playing at time scale 0, as they would on a device.
class AudioSystem : public WorldSystem {
 public:
  explicit AudioSystem(World& world);
  ~AudioSystem() override;

  AudioEngine& engine() { return *m_engine; }
  AudioClipCache& clips() { return m_clips; }

  /// A clip by content path (relative to the content folder, or absolute). Empty path: null, no log.
  /// Bad or missing files: null, logged once per path.
  std::shared_ptr<const AudioClip> loadClip(std::string_view contentPath);

  /// Keeps everything the output mixes from now on: each frame renders the frame's real time of sound
  /// into the recording. Loopback output only (AudioMode::Loopback); false otherwise.
  bool startCapture();
  /// The recording; nullptr when none was started.
  const AudioCapture* capture() const { return m_capture.get(); }

  /// The listener in use; nullptr when none is enabled.
  AudioListener* listener() const;

  void endFrame(World& world) override;
  int order() const override { return 900; }

  /// Engine settings for AudioSystems made from now on, in place of the headless/device choice
  /// (tests that render through loopback). nullopt restores the default.
  static void overrideEngineSettings(std::optional<AudioEngineSettings> settings);

  // Used by the components.
  void addSource(AudioSource& source);
  void removeSource(AudioSource& source);
  void addListener(AudioListener& listener);
  void removeListener(AudioListener& listener);

 private:
  std::unique_ptr<AudioEngine> m_engine;
  AudioClipCache m_clips;
  std::vector<Ref<AudioSource>> m_sources;
  std::vector<Ref<AudioListener>> m_listeners;  // enabled ones, most recent last
  bool m_warnedListeners = false;
  std::unique_ptr<AudioCapture> m_capture;
  double m_captureOwed = 0.0;  // frames of the recording not rendered yet (fractions carry over)
};

}  // namespace kb
