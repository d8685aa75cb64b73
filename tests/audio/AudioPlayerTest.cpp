// The level's sound catalogue through GlobalAudioPlayer, heard through the loopback output.

#include <gtest/gtest.h>

#include <fstream>

#include "AudioFixture.h"
#include "audio/AudioPlayer.h"
#include "audio/GlobalAudioPlayer.h"
#include "audio/PlaySFXOnStart.h"
#include "game/GLOBAL_VALUE.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/Content.h"

namespace kb::test {
namespace {

// Asks for sounds through the static GlobalAudioPlayer calls and then checks them in two ways: by
// the objects, voices and log lines they leave, and by the level of the rendered output. The
// listening parts need the loopback output, while the others work from the world's state alone.
// Positional sounds show up as objects of their own, and plain effects as one-shot voices on the
// player's source.
class AudioPlayerTest : public AudioFixture {
 protected:
  /// Objects named `name` (positional sounds are named after the sound).
  std::vector<SceneObject*> named(const std::string& name) {
    // Searches through the audio sources, so an object of that name without a source isn't listed.
    std::vector<SceneObject*> out;
    for (AudioSource* s : w().findComponents<AudioSource>())
      if (s->object().name() == name) out.push_back(&s->object());
    return out;
  }
  /// Clip names of the one-shots the player's own source has started.
  std::vector<std::string> oneShotClips(AudioPlayer& p) {
    std::vector<std::string> out;
    // A voice whose clip the engine no longer knows is left out.
    for (VoiceHandle h : p.source()->oneShotVoices())
      if (auto c = engine().clip(h)) out.push_back(c->name());
    return out;
  }
};

TEST_F(AudioPlayerTest, APositionalEffectIsHeardOnTheListenersSideItIsOn) {
  addListener();
  if (!loopback()) GTEST_SKIP() << "no loopback output";
  makePlayer({item("EnemyDeath", {toneFile("groan", 2.0)})});
  step();
  const struct {
    float x;
    bool right;
  } cases[] = {{4.0f, true}, {-4.0f, false}};
  for (const auto& c : cases) {
    GlobalAudioPlayer::PlaySFXAtPosition("EnemyDeath", Vec3(c.x, 0, 0));
    const Levels l = listen(0.4);
    // Checked before the ratio, so near silence can't pass as a sound on the right side.
    EXPECT_GT(std::max(l.left, l.right), 0.05) << "x " << c.x;
    if (c.right)
      EXPECT_GT(l.right, 3 * l.left) << "x " << c.x;
    else
      EXPECT_GT(l.left, 3 * l.right) << "x " << c.x;
    // The clip lasts 2 s but is heard for only 0.4 s. Left alive, it would sound into the next
    // case from the opposite side.
    for (SceneObject* o : named("EnemyDeath")) w().destroyNow(*o);
  }
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 0) << logs.text();
}

TEST_F(AudioPlayerTest, EffectsPlayAtItemTimesMixTimesStoredVoiceVolumeAndAChangeCountsAtOnce) {
  addListener();
  if (!loopback()) GTEST_SKIP() << "no loopback output";
  AudioPlayer& p = makePlayer({item("Hit", {toneFile("hit", 0.25)})});  // each listen hears one whole
  step();
  ASSERT_FLOAT_EQ(p.sfxVolume, 0.9f) << "the mixing factor of the shipped GameSettings";
  ASSERT_FLOAT_EQ(p.musicVolume, 0.7f);

  GLOBAL_VALUE::Volume_Voice(0.5f);
  GlobalAudioPlayer::PlaySFX("Hit");
  // Item 1.0 times mix 0.9 times voice 0.5 gives 0.45.
  EXPECT_FLOAT_EQ(p.source()->volume, 0.45f);
  // 0.3 s outlasts the 0.25 s clip, so nothing of this effect is left in the next measurement.
  const Levels half = listen(0.3);

  GLOBAL_VALUE::Volume_Voice(1.0f);  // the next effect already uses it
  GlobalAudioPlayer::PlaySFX("Hit");
  EXPECT_FLOAT_EQ(p.source()->volume, 0.9f);
  const Levels full = listen(0.3);
  // Also guards the division in the next check.
  ASSERT_GT(full.left, 0.05);
  EXPECT_NEAR(half.left / full.left, 0.5, 0.05);
  EXPECT_NEAR(full.left, full.right, 0.01 * full.left) << "not positioned: centred";

  GLOBAL_VALUE::Volume_Voice(0.0f);
  GlobalAudioPlayer::PlaySFX("Hit");
  GlobalAudioPlayer::PlaySFXAtPosition("Hit", Vec3(2, 0, 0));
  // The peak is used because a short click would hardly show in an average.
  EXPECT_LT(listen(0.3).peak, 1e-4) << "volume 0 silences both paths";
}

TEST_F(AudioPlayerTest, TheVariantFollowsTheSeedAndEveryVariantComesUp) {
  const std::vector<std::string> files = {toneFile("a", 0.05), toneFile("b", 0.05), toneFile("c", 0.05),
                                          toneFile("d", 0.05)};
  // Builds a new world for each seed, so the random sequence starts afresh. The files are shared
  // between the runs, which makes the picked names comparable.
  const auto sequence = [&](std::uint64_t seed) {
    world = std::make_unique<World>(WorldConfig{seed, true});
    AudioPlayer& p = makePlayer({item("DefaultHit", files)});
    step();
    std::vector<std::string> picked;
    for (int i = 0; i < 40; ++i) {
      GlobalAudioPlayer::PlaySFX("DefaultHit");
      // The newest voice is the last in the list, so this is the clip the call above has just
      // picked.
      picked.push_back(engine().clip(p.source()->oneShotVoices().back())->name());
    }
    return picked;
  };
  const auto first = sequence(7);
  ASSERT_EQ(first.size(), 40u);
  EXPECT_EQ(sequence(7), first);
  EXPECT_NE(sequence(8), first);
  // With 40 picks among 4 files, each is expected about 10 times. The seed is fixed, so the
  // outcome doesn't vary between runs.
  for (const auto& f : files) EXPECT_NE(std::find(first.begin(), first.end(), f), first.end()) << f;
}

TEST_F(AudioPlayerTest, EveryItemOfTheNamePlaysAndTheSourceKeepsTheLastOnesVolumeAndLoop) {
  AudioItem quiet = item("Drop", {toneFile("drop1", 0.2)}, 0.2f);
  AudioItem loud = item("Drop", {toneFile("drop2", 0.2)}, 0.8f);
  loud.loop = true;
  AudioPlayer& p = makePlayer({quiet, item("Land", {toneFile("land", 0.2)}), loud});
  step();
  GlobalAudioPlayer::PlaySFX("Drop");
  // The matches play in list order, and the item of another name between them is passed over.
  EXPECT_EQ(oneShotClips(p), (std::vector<std::string>{quiet.clip[0].path, loud.clip[0].path}));
  // Both items write to the same source, so the later one's 0.8 * 0.9 = 0.72 remains.
  EXPECT_FLOAT_EQ(p.source()->volume, 0.8f * 0.9f);
  EXPECT_TRUE(p.source()->loop);
}

TEST_F(AudioPlayerTest, MinTimeBetweenCallHoldsBackRepeatsOfEveryItemOfTheName) {
  AudioItem steps = item("FootStep", {toneFile("step", 0.05)});
  // Only this item has the limit set, yet the checks below expect it to hold back scuff as well.
  steps.MinTimeBetweenCall = 0.3f;
  AudioItem scuff = item("FootStep", {toneFile("scuff", 0.05)});
  makePlayer({steps, scuff});
  step();
  // The first call of a level plays even though no time has passed since "0".
  GlobalAudioPlayer::PlaySFXAtPosition("FootStep", Vec3(0));
  EXPECT_EQ(named("FootStep").size(), 2u);
  // Long enough for the 0.05 s clips to end, but still inside the 0.3 s limit.
  simulate(0.2);
  GlobalAudioPlayer::PlaySFXAtPosition("FootStep", Vec3(0));
  EXPECT_EQ(named("FootStep").size(), 0u) << "both gone after their clips, none new";
  // Now 0.35 s after the call that played but only 0.15 s after the refused one, so a refused call
  // must not restart the wait.
  simulate(0.15);
  GlobalAudioPlayer::PlaySFXAtPosition("FootStep", Vec3(0));
  EXPECT_EQ(named("FootStep").size(), 2u);
  EXPECT_EQ(logs.lines().size(), 0u) << logs.text();
}

TEST_F(AudioPlayerTest, APositionalSoundLivesAsLongAsItsClipUnderTheRootOfThePlayer) {
  SceneObject& level = spawn("Level");
  AudioItem fire = item("FireLoop", {toneFile("fire", 0.5)});
  fire.loop = true;
  AudioPlayer& p = makePlayer({item("EnemyDeath", {toneFile("death", 1.5)}), fire});
  // Makes Level the root above the player, which is where sounds without an explicit parent should
  // go.
  p.transform().setParent(&level.transform());
  step();
  GlobalAudioPlayer::PlaySFXAtPosition("EnemyDeath", Vec3(3, 1, 0));
  GlobalAudioPlayer::PlaySFXAtPosition("FireLoop", Vec3(-3, 1, 0));
  ASSERT_EQ(named("EnemyDeath").size(), 1u);
  SceneObject& sound = *named("EnemyDeath")[0];
  EXPECT_EQ(sound.transform().parent(), &level.transform());
  EXPECT_EQ(sound.transform().position(), Vec3(3, 1, 0));
  const AudioSource& s = *sound.getComponent<AudioSource>();
  EXPECT_FLOAT_EQ(s.spatialBlend, 1.0f);
  EXPECT_FLOAT_EQ(s.minDistance, 4.0f);
  EXPECT_EQ(s.outputGroup, "SFX");
  EXPECT_TRUE(s.isPlaying());
  // The clip lasts 1.5 s: the sound must still exist at 1.45 s and be gone at 1.55 s.
  simulate(1.45);
  EXPECT_EQ(named("EnemyDeath").size(), 1u);
  simulate(0.1);
  EXPECT_EQ(named("EnemyDeath").size(), 0u) << "removed when the clip ends";
  EXPECT_EQ(named("FireLoop").size(), 1u) << "a looping sound stays with its parent";

  // Under an explicit parent it goes with that parent.
  SceneObject& barrel = spawn("Barrel");
  GlobalAudioPlayer::PlaySFXAtPosition("FireLoop", Vec3(0), &barrel.transform());
  EXPECT_EQ(named("FireLoop").size(), 2u);
  w().destroy(barrel);
  // destroy takes effect with the next step. The sound under Level is the one that remains.
  step();
  EXPECT_EQ(named("FireLoop").size(), 1u);
}

TEST_F(AudioPlayerTest, PlayMusicLoopsTheFirstClipOnANewMusicObject) {
  GLOBAL_VALUE::Volume_Music(0.5f);
  makePlayer({item("Music", {toneFile("song", 1.0), toneFile("other", 1.0)}, 0.8f)});
  step();
  GlobalAudioPlayer::PlayMusic("Music");
  GlobalAudioPlayer::PlayMusic("Nope");
  const auto music = named("Music");
  // The unmatched name leaves a silent object too, and it is called Music like the other.
  ASSERT_EQ(music.size(), 2u) << "every call makes one more Music object";
  const AudioSource& s = *music[0]->getComponent<AudioSource>();
  ASSERT_NE(s.currentClip(), nullptr);
  EXPECT_EQ(s.currentClip()->name(), (scratch / "song.wav").string());
  EXPECT_TRUE(s.loop);
  EXPECT_TRUE(s.isPlaying());
  // Item 0.8 times mix 0.7 times the stored music volume 0.5 gives 0.28.
  EXPECT_FLOAT_EQ(s.volume, 0.8f * 0.7f * 0.5f);
  EXPECT_FALSE(music[1]->getComponent<AudioSource>()->isPlaying()) << "no match: silent";
  EXPECT_EQ(logs.lines().size(), 0u) << "no match: no line\n" << logs.text();
}

TEST_F(AudioPlayerTest, WithoutGameSettingsBothMixingFactorsStayOne) {
  // The scratch folder holds no GameSettings. The root has to change before the player is made,
  // because the factors are checked without running a frame.
  Content::of(w()).setRoot(scratch);
  GLOBAL_VALUE::Volume_Music(0.5f);
  AudioPlayer& p = makePlayer({item("Music", {toneFile("song", 1.0)})});
  EXPECT_FLOAT_EQ(p.musicVolume, 1.0f);
  EXPECT_FLOAT_EQ(p.sfxVolume, 1.0f);
  p.playMusic("Music");
  EXPECT_FLOAT_EQ(named("Music")[0]->getComponent<AudioSource>()->volume, 0.5f);
}

TEST_F(AudioPlayerTest, UnknownEmptyAndMissingPlayerCases) {
  // No audio player yet: one line, however many sounds are asked for.
  GlobalAudioPlayer::PlaySFX("Hit");
  GlobalAudioPlayer::PlaySFXAtPosition("Hit", Vec3(0));
  // Two calls but one line: the missing player is reported once, whereas an unknown name below is
  // reported on each call.
  EXPECT_EQ(logs.count("no AudioPlayer"), 1) << logs.text();
  logs.clear();

  makePlayer({item("Hit", {toneFile("hit", 0.1)})});
  // An empty name counts as no sound wanted, so neither call logs or creates anything.
  GlobalAudioPlayer::PlaySFX("");
  GlobalAudioPlayer::PlaySFXAtPosition("", Vec3(0));
  EXPECT_EQ(logs.lines().size(), 0u) << logs.text();
  EXPECT_TRUE(named("").empty());

  GlobalAudioPlayer::PlaySFX("Nope");
  GlobalAudioPlayer::PlaySFXAtPosition("Nope", Vec3(0));
  EXPECT_EQ(logs.count("no sfx found with name: Nope"), 2) << logs.text();
  EXPECT_TRUE(named("Nope").empty());
}

TEST_F(AudioPlayerTest, AMissingBrokenOrEmptyClipGivesOneLineAndSilence) {
  addListener();
  const std::string broken = (scratch / "broken.ogg").string();
  // The file exists and begins like a real one, so it has to fail when it is decoded, not when it
  // is looked up.
  std::ofstream(broken, std::ios::binary) << "OggS but not really a sound file";
  makePlayer(
      {item("Missing", {(scratch / "nothere.ogg").string()}), item("Broken", {broken}), item("Empty", {})});
  step();
  for (const char* name : {"Missing", "Broken", "Empty"}) {
    logs.clear();
    for (int i = 0; i < 3; ++i) {
      GlobalAudioPlayer::PlaySFX(name);
      GlobalAudioPlayer::PlaySFXAtPosition(name, Vec3(1, 0, 0));
    }
    step();
    // Three rounds of two calls make 6. A clip that can't be loaded is reported once for all of
    // them.
    const int expected = std::string(name) == "Empty" ? 6 : 1;  // the authoring error, each time
    EXPECT_EQ(int(logs.lines().size()), expected) << name << "\n" << logs.text();
    EXPECT_TRUE(named(name).empty()) << name << ": nothing left behind";
  }
  if (loopback()) {
    EXPECT_LT(listen(0.2).peak, 1e-4);
  }
}

TEST_F(AudioPlayerTest, PlaySFXOnStartPlaysAtItsObjectOnItsFirstFrame) {
  makePlayer({item("Drop", {toneFile("drop", 0.3)})});
  SceneObject& dropped = spawn("Diamond");
  dropped.transform().setPosition(Vec3(2, 0, 1));
  dropped.addComponent<PlaySFXOnStart>()->sfx = "Drop";
  // Adding the component plays nothing yet, which leaves time to set its sound name and position.
  EXPECT_TRUE(named("Drop").empty());
  step();
  ASSERT_EQ(named("Drop").size(), 1u);
  EXPECT_EQ(named("Drop")[0]->transform().position(), Vec3(2, 0, 1));
  // The clip lasts 0.3 s, so the first sound is still there after these frames and a repeat would
  // make the count 2.
  step(5);
  EXPECT_EQ(named("Drop").size(), 1u) << "once, not every frame";
}

TEST_F(AudioPlayerTest, ANewerPlayerReplacesTheOlderAndAGoneOneIsForgotten) {
  AudioPlayer& a = makePlayer({});
  AudioPlayer& b = makePlayer({});
  EXPECT_EQ(GlobalAudioPlayer::audioPlayer.get(), &b);
  // Afterwards the reference is empty: it doesn't fall back to the older player, which still
  // exists.
  w().destroyNow(b.object());
  EXPECT_EQ(GlobalAudioPlayer::audioPlayer.get(), nullptr);
  (void)a;
}

}  // namespace
}  // namespace kb::test
