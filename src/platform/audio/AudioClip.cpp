/*
 * Builds immutable sound clips from files, memory or raw samples. WAV data is decoded at once,
 * while Ogg data is only probed for its layout and kept compressed until `samples()` is first
 * called. Length and format are thus known from the start in both cases. An atomic flag and a
 * once-flag let several threads ask for samples while the decoding happens a single time.
 */
#include "platform/audio/AudioClip.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/audio/AudioDecoder.h"
#include "platform/core/Log.h"

namespace kb {
namespace {

// Shared by both construction paths, so ids are unique across clips. Numbering starts at 1, and
// rejected data uses up no id.
std::atomic<uint64_t> g_nextClipId{1};
constexpr uintmax_t kMaxFileBytes = uintmax_t{256} * 1024 * 1024;

}  // namespace

int64_t AudioClip::lengthNanoseconds() const {
  // For example, 22050 frames at 44100 Hz give 500000000 ns. The rate must not be zero.
  return int64_t(std::llround(double(frameCount()) * 1e9 / double(m_sampleRate)));
}

std::shared_ptr<const AudioClip> AudioClip::load(const std::string& path) {
  // Opening at the end makes `tellg` return the file size; the later seek goes back for the read.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    logWarning("AUDIO: [{}] Failed to open sound file, clip not loaded", path);
    return nullptr;
  }
  const std::streamoff size = in.tellg();
  if (size < 0 || uintmax_t(size) > kMaxFileBytes) {
    logWarning("AUDIO: [{}] Sound file unreadable or too large, clip not loaded", path);
    return nullptr;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  // An empty file skips the read and is reported by `fromMemory` as empty.
  if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
    logWarning("AUDIO: [{}] Failed to read sound file, clip not loaded", path);
    return nullptr;
  }
  return fromMemory(bytes, path);
}

std::span<const int16_t> AudioClip::samples() const {
  // The flag is a fast path once decoding is done. Threads arriving during the first decode wait
  // in `call_once`, then see the finished samples.
  if (!m_decoded.load(std::memory_order_acquire)) std::call_once(m_decodeOnce, [this] { decode(); });
  return m_samples;
}

bool AudioClip::decoded() const { return m_decoded.load(std::memory_order_acquire); }

void AudioClip::decode() const {
  audio_detail::DecodedAudio d = audio_detail::decodeOgg(m_encoded);
  const size_t values = size_t(m_frames) * size_t(m_channels);
  if (!d.ok) {
    logWarning("AUDIO: [{}] Bad sound data past the headers: {}, the clip plays as silence", m_name, d.error);
    // Clearing here lets the resize below fill the full promised length with zeros.
    d.samples.clear();
  } else if (d.samples.size() != values) {
    // The headers promised a length the game already runs on; keep it, so timing never shifts.
    logWarning("AUDIO: [{}] Decoded {} frames where the stream's headers say {}, fitted to the headers",
               m_name, d.samples.size() / size_t(m_channels), m_frames);
  }
  // Cuts surplus values or pads with silence. For a stereo clip of 1000 frames the result is
  // always 2000 values.
  d.samples.resize(values, 0);
  m_samples = std::move(d.samples);
  m_encoded.clear();
  m_encoded.shrink_to_fit();
  // Must stay last: the release store publishes `m_samples` to threads that read the flag with
  // acquire and skip the once-flag.
  m_decoded.store(true, std::memory_order_release);
}

std::shared_ptr<const AudioClip> AudioClip::fromMemory(std::span<const uint8_t> bytes, std::string name) {
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
    const audio_detail::OggLayout layout = audio_detail::probeOgg(bytes);
    if (!layout.ok) {
      logWarning("AUDIO: [{}] Bad sound data: {}, clip not loaded", name, layout.error);
      return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->m_name = std::move(name);
    clip->m_channels = layout.channels;
    clip->m_sampleRate = layout.sampleRate;
    clip->m_frames = layout.frames;
    // The span belongs to the caller, so the compressed bytes are copied for the later decode.
    clip->m_encoded.assign(bytes.begin(), bytes.end());
    clip->m_id = g_nextClipId.fetch_add(1);
    return clip;
  }
  audio_detail::DecodedAudio decoded;
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) {
    decoded = audio_detail::decodeWav(bytes);
  } else {
    decoded.error = bytes.empty() ? "empty file" : "neither WAV nor Ogg Vorbis";
  }
  if (!decoded.ok) {
    logWarning("AUDIO: [{}] Bad sound data: {}, clip not loaded", name, decoded.error);
    return nullptr;
  }
  return fromSamples(std::move(decoded.samples), decoded.channels, decoded.sampleRate, std::move(name));
}

std::shared_ptr<const AudioClip> AudioClip::fromSamples(std::vector<int16_t> samples, int channels,
                                                        int sampleRate, std::string name) {
  // Requires at least one complete frame, so a clip made here is never empty.
  if (channels < 1 || channels > audio_detail::kMaxClipChannels || sampleRate <= 0 ||
      samples.size() < size_t(channels)) {
    logWarning("AUDIO: [{}] Invalid samples ({} channels, {} Hz, {} values), clip not made", name, channels,
               sampleRate, samples.size());
    return nullptr;
  }
  // Drops an incomplete last frame: seven stereo values become six, or three frames.
  samples.resize(samples.size() - samples.size() % size_t(channels));
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->m_name = std::move(name);
  clip->m_channels = channels;
  clip->m_sampleRate = sampleRate;
  clip->m_frames = int64_t(samples.size() / size_t(channels));
  clip->m_samples = std::move(samples);
  // Marks the clip as decoded so that `samples()` never runs the Ogg decoder on it.
  clip->m_decoded.store(true, std::memory_order_release);
  clip->m_id = g_nextClipId.fetch_add(1);
  return clip;
}

}  // namespace kb
