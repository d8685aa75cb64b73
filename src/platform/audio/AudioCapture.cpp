/*
 * Measures a finished recording and exports it as a WAV file. Both operations read the stored
 * interleaved samples without altering them, so they can be called in either order or repeatedly.
 */
#include "platform/audio/AudioCapture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace kb {

AudioCapture::Levels AudioCapture::levels() const {
  Levels l;
  double sum = 0.0;
  for (float s : m_samples) {
    const float a = std::abs(s);
    l.peak = std::max(l.peak, a);
    l.clipped += a >= 1.0f;
    sum += double(s) * double(s);
  }
  if (!m_samples.empty()) l.rms = std::sqrt(sum / double(m_samples.size()));

  // Counted in values, not frames: at 48000 Hz a window is 4800 frames, or 9600 values. A
  // remainder shorter than one window is left out of the loud and quiet figures, though it still
  // counts towards peak and overall RMS.
  const size_t window = size_t(m_sampleRate / 10) * 2;
  std::vector<double> windows;
  for (size_t at = 0; window > 0 && at + window <= m_samples.size(); at += window) {
    double w = 0.0;
    for (size_t i = at; i < at + window; ++i) w += double(m_samples[i]) * double(m_samples[i]);
    windows.push_back(std::sqrt(w / double(window)));
  }
  if (!windows.empty()) {
    std::sort(windows.begin(), windows.end());
    // With 25 windows, two are averaged at each end. Below ten windows the minimum of one applies,
    // and a single window serves as both loudest and quietest.
    const size_t tenth = std::max<size_t>(1, windows.size() / 10);
    double quiet = 0.0, loud = 0.0;
    for (size_t i = 0; i < tenth; ++i) {
      quiet += windows[i];
      loud += windows[windows.size() - 1 - i];
    }
    l.quietRms = quiet / double(tenth);
    l.loudRms = loud / double(tenth);
  }
  return l;
}

namespace {

// WAV fields are little-endian. Writing byte by byte gives that order on any host: 0x1234 becomes
// 34 12.
void putU16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void putU32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

bool AudioCapture::writeWav(const std::string& path, std::string& error) const {
  const uint64_t dataBytes = uint64_t(m_samples.size()) * 2;
  // The RIFF size field has 32 bits and counts the 36 header bytes after it as well as the data.
  if (dataBytes > 0xFFFFFFFFull - 36) {
    error = "recording too long for a WAV file";
    return false;
  }
  std::vector<uint8_t> out;
  out.reserve(size_t(44 + dataBytes));
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  putU32(out, uint32_t(36 + dataBytes));
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  putU32(out, 16);
  putU16(out, 1);  // PCM
  putU16(out, 2);
  putU32(out, uint32_t(m_sampleRate));
  // Bytes per second: two channels of two bytes make four bytes per frame.
  putU32(out, uint32_t(m_sampleRate) * 4);
  putU16(out, 4);
  putU16(out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  putU32(out, uint32_t(dataBytes));
  for (float s : m_samples) {
    // Non-finite samples become silence, since converting them to an integer has no defined value.
    // Scaling by 32767 keeps both ends in range, so -1.0 is written as -32767.
    const float c = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    putU16(out, uint16_t(int16_t(std::lround(c * 32767.0f))));
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!f) {
    error = "cannot open '" + path + "' for writing: " + std::strerror(errno);
    return false;
  }
  if (std::fwrite(out.data(), 1, out.size(), f.get()) != out.size()) {
    error = "cannot write '" + path + "'";
    return false;
  }
  return true;
}

}  // namespace kb
