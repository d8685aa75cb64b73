// AudioSource, AudioListener and AudioSystem in a headless world (silent backend).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "TestClips.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Reflect.h"
#include "testing/HeadlessWorld.h"

namespace kb {
namespace {

/// Reads fields the way the content loader does, logging errors with the JSON path.
class TestReadContext : public ReadContext {
 public:
  void error(std::string_view message) override {
    logWarning("CONTENT: [test.json] {}: {}", path(), message);
  }
  void pushPath(std::string_view key) override { m_path.emplace_back(key); }
  void popPath() override { m_path.pop_back(); }
  // There are no scene objects or templates to refer to, so both lookups give null. That is enough
  // for the source's fields, which are plain values and a path.
  SceneObject* resolveObject(std::string_view) override { return nullptr; }
  SceneObject* resolveTemplate(std::string_view) override { return nullptr; }
  // The path is handed on as written, so a relative clip path is still relative when the source
  // gets it.
  std::string resolveAssetPath(std::string_view p) override { return std::string(p); }

 private:
  // Joins the open keys, so an error in the field "volume" is reported at "/volume" and one at the
  // root has an empty path.
  std::string path() const {
    std::string s;
    for (auto& p : m_path) s += "/" + p;
    return s;
  }
  std::vector<std::string> m_path;
};

class AudioWorld : public test::HeadlessWorld {
 protected:
  AudioWorld() {
    // The folder carries the test's name, so tests run in parallel processes do not overwrite or
    // delete each other's clips.
    dir = std::filesystem::temp_directory_path() /
          ("kb_audio_components_" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(dir);
    halfSecond = writeWav("half.wav", 4000);  // 0.5 s at 8 kHz
    tenth = writeWav("tenth.wav", 800);       // 0.1 s
  }
  ~AudioWorld() override { std::filesystem::remove_all(dir); }

  std::string writeWav(const char* name, int frames) {
    const auto bytes = test::makeWav({1, 1, 8000, 16, frames});
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }

  /// An object with an AudioSource whose fields come from `fields` (as a template would give them).
  AudioSource& spawnSource(const nlohmann::json& fields, Vec3 position = Vec3(0.0f)) {
    // The fields are read into a prototype before anything is live. The clone then has its clip
    // and playOnEnable in place when it is enabled, which is what starts the sound. The returned
    // source belongs to the world.
    SceneObject& proto = w().createPrototype("Speaker");
    Component* c = proto.addComponent(AudioSource::staticType());
    TestReadContext ctx;
    EXPECT_TRUE(readFields(AudioSource::staticType(), c, fields, ctx)) << logs.text();
    SceneObject* live = w().clone(proto, position, identityQuat());
    return *live->getComponent<AudioSource>();
  }

  // Asks the world for the engine each time, so no test holds on to a stale reference.
  AudioEngine& engine() { return w().requireSystem<AudioSystem>().engine(); }

  std::filesystem::path dir;
  std::string halfSecond, tenth;
};

TEST_F(AudioWorld, SourceFromContentPlaysOnEnableForItsClipsLength) {
  AudioSource& s =
      spawnSource({{"clip", halfSecond}, {"volume", 0.8}, {"playOnEnable", true}, {"outputGroup", "SFX"}});
  EXPECT_EQ(engine().backend(), AudioBackendKind::Silent);
  ASSERT_NE(s.currentClip(), nullptr);
  EXPECT_DOUBLE_EQ(s.currentClip()->length(), 0.5);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_FLOAT_EQ(engine().settings(s.voice()).volume, 0.8f);
  EXPECT_EQ(engine().settings(s.voice()).group, "SFX");
  // 29 steps reach 0.483 s, just short of the clip's end.
  step(29);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 29.0 / 60, 1e-6);
  step();  // thirty 1/60 s frames are exactly 0.5 s
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 0) << logs.text();
}

TEST_F(AudioWorld, SoundsPlayOutInRealTimeWhileTheGameIsPaused) {
  AudioSource& s = spawnSource({{"clip", halfSecond}});
  // No play() call is needed, since playOnEnable is on by default. With game time stopped, 30
  // steps must still use up the 0.5 s clip.
  w().clock().setTimeScale(0.0f);
  step(30);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioWorld, LoopingSourcePlaysUntilStoppedOrDisabled) {
  AudioSource& s = spawnSource({{"clip", tenth}, {"loop", true}});
  // One second is ten times the clip's length, so only looping can keep it playing.
  step(60);
  EXPECT_TRUE(s.isPlaying());
  s.setEnabled(false);
  EXPECT_FALSE(s.isPlaying());
  s.setEnabled(true);  // playOnEnable starts it again
  EXPECT_TRUE(s.isPlaying());
  s.stop();
  EXPECT_FALSE(s.isPlaying());
  // playOnEnable acts when the source is enabled, not on every frame, so a stopped source stays
  // stopped.
  step();
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioWorld, VoicesFollowTheirObjectsAndTheListenerFollowsTheCamera) {
  SceneObject& rig = spawn("Rig");
  SceneObject& camera = spawn("Camera", &rig.transform());
  camera.transform().setLocalPosition({0, 2, -10});
  camera.addComponent<AudioListener>();
  SceneObject& body = spawn("Body");
  SceneObject& hand = spawn("Hand", &body.transform());
  hand.transform().setLocalPosition({1, 0, 0});
  AudioSource& s = *hand.addComponent<AudioSource>();
  s.clip = tenth;
  s.loop = true;
  s.spatialBlend = 1.0f;
  // The source was enabled by addComponent before it had a clip, so playOnEnable had nothing to
  // start; it is played by hand once the fields are set.
  s.play();

  // Only the parents move from here on, after the voice has started. The hand's offset of (1, 0,
  // 0) puts it at (6, 0, 3), so a voice that used local positions would fail.
  body.transform().setPosition({5, 0, 3});
  rig.transform().setPosition({4, 0, 0});
  // The quarter turn swings the camera's offset from (0, 2, -10) to (-10, 2, 0), so the listener
  // has to end up at (-6, 2, 0), and to turn with the rig.
  rig.transform().setRotation(glm::angleAxis(kPi / 2, kUp));
  step();
  EXPECT_EQ(engine().settings(s.voice()).position, hand.transform().position());
  EXPECT_NEAR(glm::distance(engine().settings(s.voice()).position, Vec3(6, 0, 3)), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(engine().listenerPosition(), camera.transform().position()), 0.0f, 1e-5f);
  EXPECT_NEAR(angleBetween(engine().listenerRotation(), camera.transform().rotation()), 0.0f, 0.01f);

  // Field changes made by gameplay reach the voice at the end of the frame.
  s.volume = 0.25f;
  s.outputGroup = "Voice";
  body.transform().setPosition({-5, 0, 0});
  step();
  EXPECT_FLOAT_EQ(engine().settings(s.voice()).volume, 0.25f);
  EXPECT_EQ(engine().settings(s.voice()).group, "Voice");
  // The body at -5 plus the hand's offset of 1 gives -4.
  EXPECT_NEAR(engine().settings(s.voice()).position.x, -4.0f, 1e-5f);
}

TEST_F(AudioWorld, OneShotsLayerOnTopFollowTheObjectAndEnd) {
  AudioSource& s = spawnSource({{"clip", halfSecond}, {"volume", 0.5}, {"spatialBlend", 1.0}});
  // Includes the source's own voice, which is already playing, so the checks below compare against
  // this count and not against zero.
  const int before = engine().voiceCount();
  s.playOneShot(tenth, 0.5f);
  // No scale is given here, so the shot plays at the source's own volume of 0.5.
  s.playOneShot(tenth);
  EXPECT_EQ(engine().voiceCount(), before + 2);
  EXPECT_TRUE(s.isPlaying()) << "the clip plays on beside its one-shots";
  s.object().transform().setPosition({3, 0, 0});
  step();
  ASSERT_EQ(s.oneShotVoices().size(), 2u);
  const float volumes[] = {0.25f, 0.5f};  // source volume × each shot's scale
  for (size_t i = 0; i < 2; ++i) {
    const VoiceHandle h = s.oneShotVoices()[i];
    ASSERT_TRUE(engine().isAlive(h));
    EXPECT_EQ(engine().settings(h).position, Vec3(3, 0, 0)) << "one-shot " << i << " follows the object";
    EXPECT_FLOAT_EQ(engine().settings(h).volume, volumes[i]);
  }
  // With the step above that makes 7 frames, about 0.117 s: past the 0.1 s one-shots but well
  // within the 0.5 s clip.
  step(6);  // 0.1 s clips are over
  EXPECT_EQ(engine().voiceCount(), before);
  EXPECT_TRUE(s.oneShotVoices().empty());
  EXPECT_TRUE(s.isPlaying());

  s.playOneShot(tenth);
  s.stop();  // stops the one-shots too
  step();
  // The count returns to the earlier value and not below it: stop() ends the one-shots but the
  // source keeps its own voice, ready for the next play().
  EXPECT_EQ(engine().voiceCount(), before);
}

TEST_F(AudioWorld, NamedOperationsPlayAndStop) {
  AudioSource& s = spawnSource({{"clip", halfSecond}, {"playOnEnable", false}});
  EXPECT_FALSE(s.isPlaying());
  // The expected 1 is for the single source on the object; the operations are found by name, as
  // content would call them.
  EXPECT_EQ(s.object().sendMessage("play"), 1);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_EQ(s.object().sendMessage("stop"), 1);
  EXPECT_FALSE(s.isPlaying());
  const int before = engine().voiceCount();
  // The clip's path travels as the operation's text argument.
  EXPECT_EQ(s.object().sendMessage("playOneShot", OpArg(tenth)), 1);
  EXPECT_EQ(engine().voiceCount(), before + 1);
}

TEST_F(AudioWorld, DestroyingASourceFreesItsVoiceAndOldHandlesReadAbsent) {
  AudioSource& s = spawnSource({{"clip", halfSecond}, {"loop", true}});
  // The handle is copied out first, because the source must not be touched once its object is
  // destroyed.
  const VoiceHandle v = s.voice();
  ASSERT_TRUE(engine().isAlive(v));
  w().destroy(s.object());
  // The checks wait for a step, so that the destruction has been carried out by then.
  step();
  EXPECT_FALSE(engine().isAlive(v));
  EXPECT_EQ(engine().voiceCount(), 0);
}

TEST_F(AudioWorld, ClonesGetTheirOwnVoiceWithTheSameFields) {
  // No field has its default-looking value by chance: the copy is compared through both the
  // component and its voice's settings.
  AudioSource& a = spawnSource({{"clip", halfSecond}, {"pitch", 2.0}, {"minDistance", 3.0}, {"loop", true}});
  SceneObject* copy = w().clone(a.object());
  ASSERT_NE(copy, nullptr);
  AudioSource& b = *copy->getComponent<AudioSource>();
  EXPECT_NE(b.voice(), a.voice());
  EXPECT_FLOAT_EQ(b.pitch, 2.0f);
  EXPECT_FLOAT_EQ(engine().settings(b.voice()).minDistance, 3.0f);
  EXPECT_TRUE(b.isPlaying());
  // Stopping the original shows that the two sources do not share a voice.
  a.stop();
  EXPECT_TRUE(b.isPlaying());
}

TEST_F(AudioWorld, BadClipsAndMisuseLogOneLineEach) {
  // Three sources sharing a missing file: the file is reported once.
  for (int i = 0; i < 3; ++i) spawnSource({{"clip", "sounds/NoSuchSound.ogg"}});
  EXPECT_EQ(logs.count("NoSuchSound.ogg"), 1) << logs.text();
  // Relative paths are looked up in the content folder.
  EXPECT_TRUE(logs.contains(KB_CONTENT_DIR)) << logs.text();
  // Cleared between the parts, so each count covers only its own misuse.
  logs.clear();

  AudioSource& s = spawnSource({{"clip", "sounds/NoSuchSound.ogg"}});
  // Enabling has already met the missing clip once, yet enabling and this call together may log
  // just one line.
  s.play();
  EXPECT_EQ(logs.count("did not load"), 1) << logs.text();
  logs.clear();

  AudioSource& silent = spawnSource(nlohmann::json::object());
  step();
  EXPECT_EQ(logs.lines().size(), 0u) << "no clip and playOnEnable is not an error";
  silent.setEnabled(false);
  // A disabled source refuses both calls, each with its own line, hence the count of 2.
  silent.play();
  silent.playOneShot(tenth);
  EXPECT_EQ(logs.count("not active and enabled"), 2) << logs.text();
  logs.clear();

  // Wrong field types in content are reported by the loader with their path.
  SceneObject& proto = w().createPrototype("Bad");
  TestReadContext ctx;
  // Two separate mistakes: text where a number belongs, and a key whose lower-case "b" does not
  // match spatialBlend. Both must be reported, so reading may not stop at the first.
  EXPECT_FALSE(readFields(AudioSource::staticType(), proto.addComponent(AudioSource::staticType()),
                          {{"volume", "loud"}, {"spatialblend", 1}}, ctx));
  EXPECT_TRUE(logs.contains("/volume")) << logs.text();
  EXPECT_TRUE(logs.contains("/spatialblend")) << logs.text();
}

TEST_F(AudioWorld, MostRecentListenerIsHeardAndTwoAtOnceWarnOnce) {
  SceneObject& a = spawn("CameraA");
  a.transform().setPosition({1, 0, 0});
  a.addComponent<AudioListener>();
  SceneObject& b = spawn("CameraB");
  b.transform().setPosition({9, 0, 0});
  AudioListener& lb = *b.addComponent<AudioListener>();
  // Three frames with both listeners enabled, so a warning repeated on every frame would be
  // counted.
  step(3);
  EXPECT_EQ(engine().listenerPosition(), Vec3(9, 0, 0));
  EXPECT_EQ(logs.count("AudioListeners enabled"), 1) << logs.text();
  // With the newer listener off, the older one, still enabled, has to take over again.
  lb.setEnabled(false);
  step();
  EXPECT_EQ(engine().listenerPosition(), Vec3(1, 0, 0));
  EXPECT_EQ(w().requireSystem<AudioSystem>().listener(), a.getComponent<AudioListener>());
}

TEST_F(AudioWorld, MixedOutputPansByTheObjectsWorldPlacement) {
  // A scope guard: the destructor clears the static override however the test ends, including the
  // early return of GTEST_SKIP.
  struct Override {
    Override() { AudioSystem::overrideEngineSettings(AudioEngineSettings{AudioMode::Loopback}); }
    ~Override() { AudioSystem::overrideEngineSettings(std::nullopt); }
  } loopback;
  SceneObject& camera = spawn("Camera");
  camera.transform().setRotation(glm::angleAxis(kPi, kUp));  // looks along -z: world +x is on its left
  camera.addComponent<AudioListener>();
  if (engine().backend() != AudioBackendKind::Loopback) GTEST_SKIP() << "no ALC_SOFT_loopback";
  SceneObject& speaker = spawn("Speaker");
  AudioSource& s = *speaker.addComponent<AudioSource>();
  s.spatialBlend = 1.0f;
  // Looped so that the tone is still sounding for the second measurement.
  s.loop = true;
  s.setClip(test::sineClip(0.5));
  s.play();

  // Renders 16 blocks of 256 stereo frames and sums the squared samples of each channel over the
  // last 12. The squares make this energy, so the factor of 4 below means twice the amplitude.
  const auto levels = [&] {
    std::vector<float> out(std::size_t{256} * 2);
    double left = 0, right = 0;
    for (int block = 0; block < 16; ++block) {
      engine().renderLoopback(out, 256);
      if (block < 4) continue;  // position ramp
      for (int f = 0; f < 256; ++f) {
        left += out[size_t(f) * 2] * out[size_t(f) * 2];
        right += out[size_t(f) * 2 + 1] * out[size_t(f) * 2 + 1];
      }
    }
    return std::pair(left, right);
  };
  speaker.transform().setPosition({4, 0, 0});
  step();
  auto [l1, r1] = levels();
  EXPECT_GT(l1, 4 * r1);
  // The mirrored position must swap the louder side, which rules out a mix that merely favours one
  // channel.
  speaker.transform().setPosition({-4, 0, 0});
  step();
  auto [l2, r2] = levels();
  EXPECT_GT(r2, 4 * l2);
}

TEST(AudioTypes, RegisteredForContentUnderTheirNames) {
  ASSERT_NE(TypeRegistry::find("AudioSource"), nullptr);
  ASSERT_NE(TypeRegistry::find("AudioListener"), nullptr);
  const TypeInfo& t = *TypeRegistry::find("AudioSource");
  // Content refers to fields and operations by these strings, so renaming one breaks the files
  // that use it.
  for (const char* f : {"clip", "volume", "pitch", "loop", "playOnEnable", "spatialBlend", "minDistance",
                        "maxDistance", "outputGroup"}) {
    EXPECT_NE(t.findField(f), nullptr) << f;
  }
  for (const char* op : {"play", "stop", "playOneShot"}) EXPECT_NE(t.findOperation(op), nullptr) << op;
  // The text parameter is what lets a message carry a clip path to playOneShot.
  EXPECT_EQ(t.findOperation("playOneShot")->param, ArgKind::Text);
}

}  // namespace
}  // namespace kb
