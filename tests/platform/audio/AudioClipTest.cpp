// Loading clips: WAV encodings, Ogg Vorbis, bad files, the cache.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "TestClips.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioClipCache.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/core/Log.h"

namespace kb {
namespace {

using test::makeWav;
using test::WavSpec;

// Both paths are relative, so the tests have to run from the directory that holds "tests" and
// "content".
const char* kMonoOgg = "tests/platform/audio/data/tone_mono_22k.ogg";
const char* kStereoOgg = "tests/platform/audio/data/tone_stereo_44k.ogg";

// A file that can't be opened gives an empty vector rather than an error, which is why callers
// check the size before they use the bytes.
std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The name becomes part of the GoogleTest name, so it must be unique within its suite and hold
// only letters, digits and underscores.
struct WavCase {
  const char* name;
  WavSpec spec;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name on failure;
// without it the output would be a dump of the struct's bytes.
void PrintTo(const WavCase& c, std::ostream* os) { *os << c.name; }

class WavEncodingTest : public ::testing::TestWithParam<WavCase> {};

TEST_P(WavEncodingTest, DecodesSamplesRateAndLength) {
  const WavSpec& spec = GetParam().spec;
  LogCapture log;
  auto clip = AudioClip::fromMemory(makeWav(spec), "mem.wav");
  ASSERT_NE(clip, nullptr) << log.text();
  EXPECT_EQ(clip->channels(), spec.channels);
  EXPECT_EQ(clip->sampleRate(), spec.sampleRate);
  EXPECT_EQ(clip->frameCount(), spec.frames);
  EXPECT_DOUBLE_EQ(clip->length(), double(spec.frames) / spec.sampleRate);
  for (int f = 0; f < spec.frames; ++f) {
    for (int c = 0; c < spec.channels; ++c) {
      // Samples are interleaved: frame 3, channel 1 of a stereo clip is at index 3 * 2 + 1 = 7.
      // Every encoding ends up as 16-bit, so one scale serves all the cases. The tolerance of 0.01
      // leaves room for 8-bit input, whose steps are 1/128, about 0.008.
      const double got = clip->samples()[size_t(f) * size_t(spec.channels) + size_t(c)] / 32768.0;
      EXPECT_NEAR(got, test::wavTestValue(f, c), 0.01) << "frame " << f << " channel " << c;
    }
  }
  EXPECT_EQ(log.countAtLeast(LogLevel::Warning), 0);
}

// Each spec gives format tag, channels, sample rate, bits and frames. Tag 1 is PCM, 3 is IEEE
// float, and 0xFFFE is the extensible form, where the sixth number holds the real format.
INSTANTIATE_TEST_SUITE_P(Encodings, WavEncodingTest,
                         ::testing::Values(WavCase{"pcm8_mono", {1, 1, 8000, 8, 9}},
                                           WavCase{"pcm16_mono", {1, 1, 22050, 16, 12}},
                                           WavCase{"pcm16_stereo", {1, 2, 44100, 16, 7}},
                                           WavCase{"pcm24_stereo", {1, 2, 48000, 24, 5}},
                                           WavCase{"pcm32_mono", {1, 1, 8000, 32, 6}},
                                           WavCase{"float32_mono", {3, 1, 16000, 32, 8}},
                                           WavCase{"float64_stereo", {3, 2, 16000, 64, 4}},
                                           WavCase{"extensible_pcm16", {0xFFFE, 2, 32000, 16, 6, 1}},
                                           WavCase{"extensible_float32", {0xFFFE, 1, 32000, 32, 6, 3}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Byte offsets in makeWav's layout: RIFF(12) LIST(8+4) "fmt "(8+16) at 24, data header at 48.
constexpr size_t kFmtBody = 32;
// The chunk id takes bytes 48 to 51 and its size 52 to 55, so the samples begin at 56. These
// offsets hold only while makeWav keeps its LIST chunk and a 16-byte "fmt " body; a change there
// shifts every patch below.
constexpr size_t kDataHeader = 48;

struct BadWavCase {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* reason;  // part of the logged line
};

void PrintTo(const BadWavCase& c, std::ostream* os) { *os << c.name; }

// Works on its own copy, so one good file can serve many cases. It overwrites and never grows the
// vector: at plus the number of new bytes must stay within b.
std::vector<uint8_t> patched(std::vector<uint8_t> b, size_t at, std::initializer_list<uint8_t> v) {
  std::copy(v.begin(), v.end(), b.begin() + std::ptrdiff_t(at));
  return b;
}

std::vector<BadWavCase> badWavCases() {
  // Sixteen mono 16-bit frames are 32 data bytes, 88 bytes in all. Each case below spoils one
  // thing, so that the logged reason can be tied to it.
  const auto good = makeWav({1, 1, 8000, 16, 16});
  std::vector<BadWavCase> cases;
  cases.push_back({"empty", {}, "empty file"});
  cases.push_back(
      {"garbage", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}, "neither WAV"});
  cases.push_back({"riff_not_wave", patched(good, 8, {'A', 'V', 'I', ' '}), "not a RIFF/WAVE"});
  cases.push_back({"header_only", std::vector<uint8_t>(good.begin(), good.begin() + 12), "no 'fmt '"});
  // The header still promises 32 data bytes but only 27 are left.
  cases.push_back({"cut_in_data", std::vector<uint8_t>(good.begin(), good.end() - 5), "truncated"});
  // Byte 40 is eight bytes into the 16-byte "fmt " body.
  cases.push_back({"cut_in_fmt", std::vector<uint8_t>(good.begin(), good.begin() + 40), "truncated"});
  // A size close to 2^32 has to be caught by the bounds check and not wrap round it.
  cases.push_back({"huge_chunk_size", patched(good, kDataHeader + 4, {0xFF, 0xFF, 0xFF, 0xFF}), "truncated"});
  // The chunk keeps a valid size under an unknown id, so the reader passes over it and reaches the
  // end without finding any samples.
  cases.push_back({"no_data_chunk", patched(good, kDataHeader, {'j', 'u', 'n', 'k'}), "no 'data'"});
  // Offsets within the "fmt " body: 0 format tag, 2 channels, 4 sample rate, 12 block align, 14
  // bits per sample, all little-endian.
  cases.push_back({"three_channels", patched(good, kFmtBody + 2, {3, 0}), "3 channels"});
  cases.push_back({"zero_channels", patched(good, kFmtBody + 2, {0, 0}), "0 channels"});
  cases.push_back({"zero_rate", patched(good, kFmtBody + 4, {0, 0, 0, 0}), "sample rate"});
  cases.push_back({"huge_rate", patched(good, kFmtBody + 4, {0xFF, 0xFF, 0xFF, 0xFF}), "sample rate"});
  cases.push_back({"twelve_bits", patched(good, kFmtBody + 14, {12, 0}), "unsupported encoding"});
  cases.push_back({"adpcm", patched(good, kFmtBody, {2, 0}), "unsupported encoding"});
  // One channel of 16 bits needs a block align of 2, so 7 contradicts the other fields.
  cases.push_back({"block_align_lies", patched(good, kFmtBody + 12, {7, 0}), "block align"});
  // Keeps the 56 bytes up to the samples and sets the data size to 0: the chunks are all well
  // formed, yet there is nothing to play.
  cases.push_back({"empty_data",
                   patched(std::vector<uint8_t>(good.begin(), good.begin() + kDataHeader + 8),
                           kDataHeader + 4, {0, 0, 0, 0}),
                   "no audio frames"});
  return cases;
}

class BadWavTest : public ::testing::TestWithParam<BadWavCase> {};

TEST_P(BadWavTest, RefusedWithOneLogLine) {
  LogCapture log;
  EXPECT_EQ(AudioClip::fromMemory(GetParam().bytes, "bad.wav"), nullptr);
  ASSERT_EQ(log.lines().size(), 1u) << log.text();
  EXPECT_TRUE(log.contains("bad.wav")) << log.text();
  // Matching the reason shows that the file was refused for the intended defect and not for some
  // earlier one.
  EXPECT_TRUE(log.contains(GetParam().reason)) << log.text();
}

INSTANTIATE_TEST_SUITE_P(Malformed, BadWavTest, ::testing::ValuesIn(badWavCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AudioClipOgg, DecodesMonoAndStereoFiles) {
  LogCapture log;
  auto mono = AudioClip::load(kMonoOgg);
  ASSERT_NE(mono, nullptr) << log.text();
  EXPECT_EQ(mono->channels(), 1);
  EXPECT_EQ(mono->sampleRate(), 22050);
  // 0.002 s is about 44 frames at 22050 Hz.
  EXPECT_NEAR(mono->length(), 0.25, 0.002);
  // A 0.5-amplitude sine: the peak is near 0.5 of full scale, not silence and not clipped.
  int peak = 0;
  // Widened to int because the magnitude of -32768 does not fit in 16 bits.
  for (int16_t s : mono->samples()) peak = std::max(peak, std::abs(int(s)));
  EXPECT_NEAR(peak / 32767.0, 0.5, 0.08);

  auto stereo = AudioClip::load(kStereoOgg);
  ASSERT_NE(stereo, nullptr) << log.text();
  EXPECT_EQ(stereo->channels(), 2);
  EXPECT_EQ(stereo->sampleRate(), 44100);
  EXPECT_NEAR(stereo->length(), 0.1, 0.002);
  EXPECT_EQ(log.countAtLeast(LogLevel::Warning), 0) << log.text();
}

TEST(AudioClipOgg, LengthFromTheHeadersIsTheDecodedLengthAndDecodingWaitsForTheSamples) {
  // The test tones and every sound the game ships: start-up trusts the headers' length, so it must be
  // exactly what decoding gives.
  std::vector<std::string> paths = {kMonoOgg, kStereoOgg};
  // The iterator throws if the folder is missing; the count check below catches a folder that is
  // there but holds too few sounds.
  for (const auto& e : std::filesystem::recursive_directory_iterator("content/sounds"))
    if (e.path().extension() == ".ogg") paths.push_back(e.path().string());
  ASSERT_GT(paths.size(), 10u) << "the game's sounds were not found";
  for (const std::string& path : paths) {
    const std::vector<uint8_t> bytes = readFile(path);
    ASSERT_FALSE(bytes.empty()) << path;
    // The reference is a full decode that goes round AudioClip, so the clip's header-based answers
    // are compared with something independent of them.
    const audio_detail::DecodedAudio full = audio_detail::decodeOgg(bytes);
    ASSERT_TRUE(full.ok) << path << ": " << full.error;

    LogCapture log;
    auto clip = AudioClip::fromMemory(bytes, path);
    ASSERT_NE(clip, nullptr) << log.text();
    // The order of the checks matters from here on: channels, rate and length are asked while the
    // clip is still undecoded, since samples() is the call that triggers decoding.
    EXPECT_FALSE(clip->decoded()) << path;
    EXPECT_EQ(clip->channels(), full.channels) << path;
    EXPECT_EQ(clip->sampleRate(), full.sampleRate) << path;
    // The decoder counts samples over all channels, so 200 stereo samples would be 100 frames.
    EXPECT_EQ(clip->frameCount(), int64_t(full.samples.size()) / full.channels) << path;
    EXPECT_FALSE(clip->decoded()) << path << ": asking for the length decoded the clip";

    const std::span<const int16_t> got = clip->samples();
    EXPECT_TRUE(clip->decoded()) << path;
    ASSERT_EQ(got.size(), full.samples.size()) << path;
    EXPECT_TRUE(std::equal(got.begin(), got.end(), full.samples.begin())) << path;
    // An equal address shows that the second call returns the stored samples instead of making new
    // ones.
    EXPECT_EQ(clip->samples().data(), got.data()) << path << ": decoded twice";
    EXPECT_EQ(log.countAtLeast(LogLevel::Warning), 0) << log.text();
  }
}

TEST(AudioClipOgg, TruncatedOrCorruptFilesAreRefusedWithOneLine) {
  const std::vector<uint8_t> good = readFile(kMonoOgg);
  // Keeps the fixed offsets below, up to byte 400, inside the file.
  ASSERT_GT(good.size(), 1000u);
  // The first page (identification header) is 58 bytes in any Vorbis file.
  std::vector<uint8_t> lastPageDropped = good;
  {
    // Find the start of the last page and cut there: every page is whole, but the stream never ends.
    size_t last = 0;
    // Each match overwrites the one before, which leaves the start of the last page. A result of 0
    // would mean a single page, and cutting there would leave an empty file instead of an
    // unfinished stream.
    for (size_t i = 0; i + 4 <= good.size(); ++i) {
      if (std::memcmp(good.data() + i, "OggS", 4) == 0) last = i;
    }
    ASSERT_GT(last, 0u);
    lastPageDropped.resize(last);
  }
  std::vector<uint8_t> bodyScrambled = good;
  // XOR with a nonzero value changes every byte in the range. The page checksums are left as they
  // were, so they no longer match.
  for (size_t i = 100; i < 400; ++i) bodyScrambled[i] ^= 0x5A;
  // The fixed part of an Ogg page header is 27 bytes, so 20 bytes end inside it.
  std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 20);

  const std::pair<const char*, std::vector<uint8_t>> cases[] = {
      {"cut in half", std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2))},
      {"cut one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"last page dropped", lastPageDropped},
      {"page header cut", headerOnly},
      {"scrambled body", bodyScrambled},
  };
  for (const auto& [name, bytes] : cases) {
    // A fresh capture for each case keeps one file's line out of the next file's count.
    LogCapture log;
    EXPECT_EQ(AudioClip::fromMemory(bytes, "bad.ogg"), nullptr) << name;
    EXPECT_EQ(log.lines().size(), 1u) << name << "\n" << log.text();
    EXPECT_TRUE(log.contains("bad.ogg")) << name;
  }
}

TEST(AudioClipFile, MissingFileLogsOneLineNamingIt) {
  LogCapture log;
  EXPECT_EQ(AudioClip::load("no/such/sound.ogg"), nullptr);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.contains("no/such/sound.ogg"));
}

TEST(AudioClipFile, FromSamplesRejectsImpossibleShapes) {
  // In order: too many channels, no channels, no sample rate, no samples, and one sample for two
  // channels, which is not even one whole frame.
  const struct {
    std::vector<int16_t> samples;
    int channels;
    int rate;
  } cases[] = {{{1, 2, 3}, 3, 8000}, {{1, 2}, 0, 8000}, {{1, 2}, 1, 0}, {{}, 1, 8000}, {{1}, 2, 8000}};
  for (const auto& c : cases) {
    LogCapture log;
    EXPECT_EQ(AudioClip::fromSamples(c.samples, c.channels, c.rate, "made"), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
  }
  // A trailing half frame is dropped rather than read past.
  auto clip = AudioClip::fromSamples({1, 2, 3}, 2, 8000, "odd");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->frameCount(), 1);
}

TEST(AudioClipCache, LoadsEachPathOnceAndRemembersFailures) {
  const auto dir = std::filesystem::temp_directory_path() / "kb_audio_cache_test";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "blip.wav").string();
  {
    // 80 frames at 8000 Hz are the 0.01 s checked below.
    const auto bytes = makeWav({1, 1, 8000, 16, 80});
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the cache reads the file.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  AudioClipCache cache;
  LogCapture log;
  auto a = cache.get(path);
  ASSERT_NE(a, nullptr);
  EXPECT_NEAR(a->length(), 0.01, 1e-9);
  // The same file under a different spelling of its path is the same clip.
  EXPECT_EQ(cache.get((dir / "." / "blip.wav").string()), a);
  EXPECT_TRUE(cache.contains(path));

  EXPECT_EQ(cache.get("no/such/file.wav"), nullptr);
  // The second request returns null from memory: the log count of 1 shows that the file was not
  // tried again. A remembered failure does not count as contained.
  EXPECT_EQ(cache.get("no/such/file.wav"), nullptr);
  EXPECT_EQ(log.count("no/such/file.wav"), 1) << log.text();
  EXPECT_FALSE(cache.contains("no/such/file.wav"));

  // Clearing lets a clip go only when nothing else holds it.
  std::weak_ptr<const AudioClip> weak = a;
  cache.clear();
  EXPECT_FALSE(weak.expired());
  a.reset();
  EXPECT_TRUE(weak.expired());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kb

namespace kb {
namespace {

/// Every outcome of a corrupted file is either a clip and silence, or no clip and exactly one line.
void expectCleanOutcome(const std::vector<uint8_t>& bytes, const char* what, size_t at) {
  LogCapture log;
  auto clip = AudioClip::fromMemory(bytes, "corrupt");
  if (clip) {
    EXPECT_EQ(log.lines().size(), 0u) << what << " byte " << at;
    EXPECT_GT(clip->frameCount(), 0) << what << " byte " << at;
  } else {
    EXPECT_EQ(log.lines().size(), 1u) << what << " byte " << at;
  }
}

/// Recomputes every page's checksum, so that damage inside a page reaches the Vorbis decoder instead
/// of being stopped by the page checks.
void restampOggChecksums(std::vector<uint8_t>& bytes) {
  size_t pos = 0;
  while (pos + 27 <= bytes.size() && std::memcmp(bytes.data() + pos, "OggS", 4) == 0) {
    // An Ogg page is a 27-byte header, whose byte 26 counts the segments, then one length byte for
    // each segment, then the bodies. With one segment of 30 bytes that makes 27 + 1 + 30 = 58, the
    // size of a Vorbis file's first page.
    const size_t segments = bytes[pos + 26];
    // Damage to a count or length can make a page appear to run past the end. Stamping stops there
    // and leaves the remaining bytes alone.
    if (pos + 27 + segments > bytes.size()) return;
    size_t size = 27 + segments;
    for (size_t i = 0; i < segments; ++i) size += bytes[pos + 27 + i];
    if (pos + size > bytes.size()) return;
    const uint32_t crc = audio_detail::oggPageChecksum(std::span(bytes).subspan(pos, size));
    // The checksum is stored low byte first in bytes 22 to 25 of the page.
    for (int i = 0; i < 4; ++i) bytes[pos + 22 + size_t(i)] = uint8_t(crc >> (8 * i));
    pos += size;
  }
}

TEST(AudioClipCorruption, ACraftedSetupHeaderThatPassesThePageChecksIsDecodedSafely) {
  const std::vector<uint8_t> bytes = readFile("tests/platform/audio/data/crafted_setup.ogg");
  ASSERT_FALSE(bytes.empty());
  LogCapture log;
  auto clip = AudioClip::fromMemory(bytes, "crafted_setup.ogg");
  // Either outcome passes, as long as an accepted clip has frames and a refusal logs one line.
  if (clip)
    EXPECT_GT(clip->frameCount(), 0);
  else
    EXPECT_EQ(log.lines().size(), 1u) << log.text();
}

TEST(AudioClipCorruption, DamagedVorbisHeadersWithValidChecksumsGiveAClipOrOneLine) {
  // The headers of a Vorbis file (identification, comment and setup: the setup holds the codebooks
  // a decoder sizes its tables from) fill the first pages. Each byte is damaged in turn and the page
  // checksums made right again, as a crafted file would have them.
  const std::vector<uint8_t> ogg = readFile(kMonoOgg);
  ASSERT_GT(ogg.size(), 3000u);
  size_t refused = 0, tried = 0;
  // Every byte up to 600, where the headers lie, then every third to keep the run short.
  for (size_t i = 0; i < ogg.size(); i += (i < 600 ? 1 : 3)) {
    // 0xFF inverts the whole byte and 0x10 flips a single bit, so both large and small changes of
    // a field are tried.
    for (const uint8_t mask : {uint8_t(0xFF), uint8_t(0x10)}) {
      auto bytes = ogg;
      bytes[i] ^= mask;
      // Damage that hits a checksum field is undone here, so some tries load as if nothing had
      // happened.
      restampOggChecksums(bytes);
      LogCapture log;
      auto clip = AudioClip::fromMemory(bytes, "crafted");
      ++tried;
      if (!clip) {
        ++refused;
        EXPECT_EQ(log.lines().size(), 1u) << "byte " << i << "\n" << log.text();
      } else {
        EXPECT_GT(clip->frameCount(), 0) << "byte " << i;
      }
    }
  }
  // Most damage to the headers is detected, not decoded into noise.
  EXPECT_GT(refused, tried / 4);
}

TEST(AudioClipCorruption, AnySingleDamagedByteGivesAClipOrOneLine) {
  const auto wav = makeWav({1, 2, 8000, 16, 6});
  for (size_t i = 0; i < wav.size(); ++i) {
    // A value may equal the byte already there; the file is then intact and must load, which the
    // check also accepts.
    for (uint8_t value : {uint8_t(0x00), uint8_t(0x7F), uint8_t(0xFF)}) {
      auto bytes = wav;
      bytes[i] = value;
      expectCleanOutcome(bytes, "wav", i);
    }
  }
  const std::vector<uint8_t> ogg = readFile(kMonoOgg);
  ASSERT_FALSE(ogg.empty());
  // The headers in full, then a spread over the audio packets.
  for (size_t i = 0; i < ogg.size(); i += (i < 400 ? 1 : 13)) {
    auto bytes = ogg;
    // No restamping here, so the damage meets the page checks first, unlike in the test above.
    bytes[i] ^= 0xA5;
    expectCleanOutcome(bytes, "ogg", i);
  }
}

}  // namespace
}  // namespace kb
