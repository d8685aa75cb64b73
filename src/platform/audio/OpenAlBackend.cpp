// The OpenAL Soft backend: a real (or null) output device, or a loopback device rendered on demand.

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"

namespace kb::audio_detail {
namespace {

// OpenAL Soft picks its output driver once, on the first alc call, and never falls back: with no sound
// card its ALSA driver is chosen and opening the default device fails. So the choice is made here,
// before anything touches OpenAL.
bool g_openAlTouched = false;

// Card entries in this file begin with the card's index after padding spaces, while the text shown
// when there are none begins with a dash. If the file cannot be opened, the loop never runs and
// the answer is false.
bool hasAlsaCard() {
  std::ifstream cards("/proc/asound/cards");
  std::string line;
  while (std::getline(cards, line)) {
    const size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos && line[first] >= '0' && line[first] <= '9') return true;
  }
  return false;
}

void prepareOpenAl() {
  if (g_openAlTouched) return;
  g_openAlTouched = true;
  // A driver list already in the environment wins, so a user can still force a particular output.
  if (std::getenv("ALSOFT_DRIVERS") == nullptr && !hasAlsaCard()) {
    // A sound server may still be there without a local card; otherwise mix into the null output.
    setenv("ALSOFT_DRIVERS", "pulse,null", 0);
  }
}

// One upload of a clip's samples. The weak reference lets the cache notice that a clip has gone
// without keeping it alive.
struct BufferEntry {
  ALuint buffer = 0;
  std::weak_ptr<const AudioClip> clip;
};

// Maps the engine's voice slots to OpenAL sources and its clips to OpenAL buffers. Voices playing
// the same clip in the same form share one buffer. A successful open comes first; it leaves a
// context that the other calls make current before they touch OpenAL. Unknown slots are ignored or
// read as stopped.
class OpenAlBackend final : public AudioBackend {
 public:
  ~OpenAlBackend() override {
    // An open that failed early may leave a device without a context, and then only the device
    // needs closing.
    if (!m_context) {
      if (m_device) alcCloseDevice(m_device);
      return;
    }
    makeCurrent();
    for (auto& [slot, source] : m_sources) {
      alSourceStop(source);
      // OpenAL refuses to delete a buffer still attached to a source, so sources are emptied and
      // deleted before the buffers. The context is then released before it is destroyed, and the
      // device closes last.
      alSourcei(source, AL_BUFFER, 0);
      alDeleteSources(1, &source);
    }
    for (auto& [key, entry] : m_buffers) alDeleteBuffers(1, &entry.buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(m_context);
    alcCloseDevice(m_device);
  }

  bool open(AudioMode mode, int loopbackRate) {
    prepareOpenAl();
    if (mode == AudioMode::Loopback) return openLoopback(loopbackRate);
    m_device = alcOpenDevice(nullptr);
    if (!m_device) {
      logWarning("AUDIO: No output device could be opened (drivers '{}'), running silent",
                 std::getenv("ALSOFT_DRIVERS") ? std::getenv("ALSOFT_DRIVERS") : "default");
      return false;
    }
    const ALCchar* name = alcGetString(m_device, ALC_ALL_DEVICES_SPECIFIER);
    // OpenAL Soft names its null output "No Output"; this is how a device that opened but is heard
    // nowhere is told apart.
    m_kind =
        name && std::strcmp(name, "No Output") == 0 ? AudioBackendKind::NullDevice : AudioBackendKind::Device;
    m_context = alcCreateContext(m_device, nullptr);
    if (!m_context || alcMakeContextCurrent(m_context) != ALC_TRUE) {
      logWarning("AUDIO: [{}] Could not create an OpenAL context, running silent", name ? name : "?");
      return false;
    }
    ALCint rate = 0;
    alcGetIntegerv(m_device, ALC_FREQUENCY, 1, &rate);
    m_sampleRate = rate > 0 ? rate : 44100;
    setupContext();
    logInfo("AUDIO: Output '{}' at {} Hz", name ? name : "?", m_sampleRate);
    return true;
  }

  AudioBackendKind kind() const override { return m_kind; }
  int sampleRate() const override { return m_sampleRate; }

  bool createSource(int slot) override {
    makeCurrent();
    // Clears any earlier error, so the check below reports on alGenSources alone.
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return false;
    // Positions are offsets from the listener, so the OpenAL listener can stay at the origin and
    // moving the real one shows up only in each source's relative position.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(source, AL_ROLLOFF_FACTOR, 1.0f);
    m_sources[slot] = source;
    return true;
  }

  void destroySource(int slot) override {
    auto it = m_sources.find(slot);
    if (it == m_sources.end()) return;
    makeCurrent();
    alSourceStop(it->second);
    alSourcei(it->second, AL_BUFFER, 0);
    alDeleteSources(1, &it->second);
    m_sources.erase(it);
  }

  void setClip(int slot, const std::shared_ptr<const AudioClip>& clip, bool mono) override {
    const ALuint source = sourceAt(slot);
    if (!source) return;
    makeCurrent();
    // A source's buffer cannot be replaced while it plays, so it is stopped and emptied first. A
    // null clip leaves it that way.
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    if (!clip) return;
    // OpenAL positions only mono buffers; a stereo one plays without panning or distance. A clip
    // that is already mono asks for no mixdown, so it has one cached buffer whichever way it is
    // played.
    if (const ALuint buffer = bufferFor(clip, mono && clip->channels() > 1)) {
      alSourcei(source, AL_BUFFER, ALint(buffer));
    }
  }

  void setParams(int slot, const SourceParams& p) override {
    const ALuint source = sourceAt(slot);
    if (!source) return;
    makeCurrent();
    alSourcef(source, AL_GAIN, p.gain);
    alSourcef(source, AL_PITCH, p.pitch);
    alSourcei(source, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    // Listener space is x right, y up, z ahead; OpenAL's listener looks down -z.
    alSource3f(source, AL_POSITION, p.relativePosition.x, p.relativePosition.y, -p.relativePosition.z);
    alSourcef(source, AL_REFERENCE_DISTANCE, p.minDistance);
    alSourcef(source, AL_MAX_DISTANCE, p.maxDistance);
  }

  void play(int slot) override {
    if (const ALuint source = sourceAt(slot)) {
      makeCurrent();
      ALint buffer = 0;
      alGetSourcei(source, AL_BUFFER, &buffer);
      // After a null clip or a refused upload there is no buffer, and the source simply stays
      // stopped.
      if (buffer != 0) alSourcePlay(source);
    }
  }

  void stop(int slot) override {
    if (const ALuint source = sourceAt(slot)) {
      makeCurrent();
      alSourceStop(source);
    }
  }

  bool isPlaying(int slot) const override {
    const ALuint source = sourceAt(slot);
    if (!source) return false;
    makeCurrent();
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
  }

  double playbackTime(int slot) const override {
    // Covers an unknown slot as well, so the offset query below always has a real source.
    if (!isPlaying(slot)) return 0.0;
    ALfloat seconds = 0.0f;
    alGetSourcef(sourceAt(slot), AL_SEC_OFFSET, &seconds);
    return double(seconds);
  }

  // Time moves with the device or with the frames rendered, so the game's dt is not needed here.
  void advance(double) override {}

  bool render(std::span<float> out, int frames) override {
    // Stereo needs two floats per frame: 256 frames take 512. Negative counts are rejected before
    // the cast, which would turn them into huge sizes.
    if (m_kind != AudioBackendKind::Loopback || frames < 0 || out.size() < size_t(frames) * 2) return false;
    if (frames == 0) return true;
    makeCurrent();
    m_renderSamples(m_device, out.data(), frames);
    return true;
  }

  void collectGarbage() override {
    makeCurrent();
    for (auto it = m_buffers.begin(); it != m_buffers.end();) {
      // Expires once the last shared owner has let go of the clip. Erasing returns the next
      // iterator, so only kept entries advance it themselves.
      if (it->second.clip.expired()) {
        alDeleteBuffers(1, &it->second.buffer);
        it = m_buffers.erase(it);
      } else {
        ++it;
      }
    }
  }

 private:
  bool openLoopback(int rate) {
    // Queried with a null device because none is open yet. The extension's functions are fetched
    // by name, and all three must be found before a device is opened.
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
      logWarning("AUDIO: ALC_SOFT_loopback not available, running silent");
      return false;
    }
    auto openLoop = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto formatOk = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    m_renderSamples =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoop || !formatOk || !m_renderSamples) {
      logWarning("AUDIO: ALC_SOFT_loopback functions missing, running silent");
      return false;
    }
    m_device = openLoop(nullptr);
    if (!m_device) {
      logWarning("AUDIO: Could not open a loopback device, running silent");
      return false;
    }
    // The clamped rate is the one checked, requested and later reported by sampleRate(), so asking
    // for 4000 gives 8000.
    rate = std::clamp(rate, 8000, 192000);
    if (!formatOk(m_device, rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
      logWarning("AUDIO: Loopback format (stereo float, {} Hz) unsupported, running silent", rate);
      return false;
    }
    // HRTF off: tests measure plain stereo panning.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                            ALC_STEREO_SOFT,
                            ALC_FORMAT_TYPE_SOFT,
                            ALC_FLOAT_SOFT,
                            ALC_FREQUENCY,
                            rate,
                            ALC_HRTF_SOFT,
                            ALC_FALSE,
                            0};
    // The attributes fix the layout that render relies on, interleaved stereo float, and the
    // closing 0 ends the list.
    m_context = alcCreateContext(m_device, attrs);
    if (!m_context || alcMakeContextCurrent(m_context) != ALC_TRUE) {
      logWarning("AUDIO: Could not create a loopback context, running silent");
      return false;
    }
    // Set only once the context works, since render refuses every other kind.
    m_kind = AudioBackendKind::Loopback;
    m_sampleRate = rate;
    setupContext();
    return true;
  }

  void setupContext() {
    // With a rolloff of 1 the gain is minDistance / distance, held constant inside minDistance and
    // beyond maxDistance. Example: minDistance 2 at 8 metres gives 2 / (2 + (8 - 2)) = 0.25.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alListener3f(AL_POSITION, 0, 0, 0);
    // The first three values are the facing direction, the last three up. Facing -z is why
    // setParams negates z.
    const ALfloat orientation[] = {0, 0, -1, 0, 1, 0};
    alListenerfv(AL_ORIENTATION, orientation);
    alListenerf(AL_GAIN, 1.0f);
  }

  // Several engines may live at once (tests); each call makes its own context current first.
  void makeCurrent() const {
    if (m_context && alcGetCurrentContext() != m_context) alcMakeContextCurrent(m_context);
  }

  ALuint sourceAt(int slot) const {
    auto it = m_sources.find(slot);
    // OpenAL never names a source 0, so callers can test the result as "no such slot".
    return it == m_sources.end() ? 0 : it->second;
  }

  ALuint bufferFor(const std::shared_ptr<const AudioClip>& clip, bool mixDown) {
    // The flag is part of the key: a stereo clip played both flat and positioned gets two buffers,
    // one per form.
    const auto key = std::make_pair(clip->id(), mixDown);
    auto it = m_buffers.find(key);
    if (it != m_buffers.end()) return it->second.buffer;

    std::vector<int16_t> mono;
    std::span<const int16_t> samples = clip->samples();
    int channels = clip->channels();
    if (mixDown) {
      mono.resize(size_t(clip->frameCount()));
      // Left and right are summed as int because the sum can leave the 16-bit range: 30000 and
      // 20000 make 50000, and their average, 25000, fits again.
      for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = int16_t((int(samples[2 * i]) + int(samples[2 * i + 1])) / 2);
      samples = mono;
      channels = 1;
    }
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    // OpenAL copies the samples during this call, so the local mono mix may go out of scope
    // afterwards.
    alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
                 ALsizei(samples.size_bytes()), clip->sampleRate());
    if (const ALenum err = alGetError(); err != AL_NO_ERROR) {
      logWarning("AUDIO: [{}] OpenAL refused the clip's samples (error 0x{:x}), voice stays silent",
                 clip->name(), unsigned(err));
      // Nothing is cached on failure, so setting the clip again retries the upload and logs again
      // if it is refused.
      alDeleteBuffers(1, &buffer);
      return 0;
    }
    m_buffers.emplace(key, BufferEntry{buffer, clip});
    return buffer;
  }

  ALCdevice* m_device = nullptr;
  ALCcontext* m_context = nullptr;
  AudioBackendKind m_kind = AudioBackendKind::Device;
  int m_sampleRate = 48000;
  LPALCRENDERSAMPLESSOFT m_renderSamples = nullptr;
  std::unordered_map<int, ALuint> m_sources;
  std::map<std::pair<uint64_t, bool>, BufferEntry> m_buffers;
};

}  // namespace

std::unique_ptr<AudioBackend> makeOpenAlBackend(AudioMode mode, int loopbackSampleRate) {
  auto backend = std::make_unique<OpenAlBackend>();
  // On failure the backend is destroyed here, which closes whatever open had already acquired; the
  // null result tells the caller that OpenAL is unavailable.
  if (!backend->open(mode, loopbackSampleRate)) return nullptr;
  return backend;
}

}  // namespace kb::audio_detail
