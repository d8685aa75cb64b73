// The sound manager: one instance across scene loads, menu and level music, interface sounds, volumes.

#include <gtest/gtest.h>

#include "AudioFixture.h"
#include "audio/SoundManager.h"
#include "game/GLOBAL_VALUE.h"
#include "game/LevelData.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/content/Content.h"
#include "platform/content/SceneLoader.h"

namespace kb::test {
namespace {

class SoundManagerTest : public AudioFixture {
 protected:
  // The world owns the manager. A copy that removes itself leaves this reference dangling, so do
  // not use it after the frames in which that happens.
  SoundManager& makeManager() {
    SceneObject* o = Content::of(w()).instantiate("SoundManager");
    EXPECT_NE(o, nullptr);
    return *o->getComponent<SoundManager>();
  }
  /// Sources playing music (the "Music" group) right now.
  int musicPlaying() {
    int n = 0;
    // The condition adds 1 or 0 for each source. All sources in the world are searched, so two
    // managers playing at once would give 2.
    for (AudioSource* s : w().findComponents<AudioSource>()) n += s->outputGroup == "Music" && s->isPlaying();
    return n;
  }
  // Compares by file name alone, so it does not matter in which folder a clip lies or whether its
  // path is held relative or resolved.
  std::string fileOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }
};

/// Scene loads need game time to pass on their own: the silent output advances with the frames.
class SoundManagerScenes : public SoundManagerTest {
 protected:
  // Runs after the constructor of AudioFixture, so clearing the override here wins over one set
  // there.
  SoundManagerScenes() { AudioSystem::overrideEngineSettings(std::nullopt); }
};

TEST_F(SoundManagerScenes, TheMenuMusicStartsInTheStartupSceneAndPlaysOnIntoTheMenu) {
  ASSERT_TRUE(loadBuildIndex(w(), 0));
  step(2);
  // Kept to compare identity after the load: the same manager must survive, not merely an equal
  // one.
  SoundManager* first = SoundManager::instance.get();
  ASSERT_NE(first, nullptr);
  AudioSource* music = first->MusicSource.get();
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(fileOf(music->clip), "Menu.ogg");
  EXPECT_FLOAT_EQ(music->volume, 0.5f) << "the stored music volume's default";
  simulate(5.2);  // the start-up scene moves on to the menu, which holds a manager of its own
  ASSERT_EQ(activeSceneName(w()), "Menu");
  step();
  EXPECT_EQ(SoundManager::instance.get(), first);
  EXPECT_EQ(w().findComponents<SoundManager>().size(), 1u) << "the menu's copy removed itself";
  EXPECT_EQ(musicPlaying(), 1) << "no double music";
  // Little more than 5.2 s have been simulated, so only music that ran on almost from the
  // beginning can be past 5.0. A restart at the load would leave it near zero.
  EXPECT_GT(music->time(), 5.0) << "played on across the load, not restarted";
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 0) << logs.text();
}

TEST_F(SoundManagerTest, LevelMusicIsTheCurrentLevelsEntryOfTheActiveVariant) {
  SoundManager& m = makeManager();
  step();
  auto data = Content::of(w()).loadData<LevelData>("LevelData");
  ASSERT_NE(data, nullptr);
  const int levels = data->activeReskinJob()->myReskin_Job_Setting.NumberLevel;
  // The first level, one in between and the last one, which reads the final entry that NumberLevel
  // allows.
  for (int level : {1, 3, levels}) {
    GLOBAL_VALUE::currentLevel(level);
    m.UpdateMusic_To_PlayMusic();
    // Levels count from 1 and the table from 0: level 3 reads entry 2. That entry's `music` is in
    // turn an index into musicClip.
    const auto& entry = data->activeReskinJob()->enemy_Level_Scene[size_t(level - 1)];
    EXPECT_EQ(m.MusicSource->clip, data->musicClip[size_t(entry.music)].path) << "level " << level;
    EXPECT_TRUE(m.MusicSource->isPlaying());
  }
  // A level outside the table is an authoring error: logged, the music stays as it was.
  const std::string before = m.MusicSource->clip;
  GLOBAL_VALUE::currentLevel(levels + 5);
  // Cleared so that the count below covers this one call.
  logs.clear();
  m.UpdateMusic_To_PlayMusic();
  EXPECT_EQ(logs.countAtLeast(LogLevel::Error), 1) << logs.text();
  EXPECT_EQ(m.MusicSource->clip, before);

  m.PlaySoundMenu();
  EXPECT_EQ(fileOf(m.MusicSource->clip), "Menu.ogg");
  EXPECT_EQ(musicPlaying(), 1);
}

TEST_F(SoundManagerTest, EachInterfaceSoundPlaysItsClipOnceOnTheManagersOwnSource) {
  SoundManager& m = makeManager();
  step();
  const std::pair<const char*, const char*> ops[] = {
      {"soundButtonStart", "ButtonStart.ogg"}, {"soundButton", "Button.ogg"},
      {"soundSquish", "Squish.ogg"},           {"soundNotEnoughCoin", "NotEnoughCoin.ogg"},
      {"soundCharSelect", "CharSelect.ogg"},   {"soundTab", "Tab.ogg"},
      {"soundPurchase", "Purchase.ogg"},       {"soundDoubleClick", "DoubleClick.ogg"},
      {"soundGunEmpty", "Reward.ogg"}};
  AudioSource& voice = *m.VoiceSource;
  // The voice source is the AudioSource on the manager's own object, and the one-shots are looked
  // up there.
  EXPECT_EQ(&voice, m.object().getComponent<AudioSource>());
  for (const auto& [op, file] : ops) {
    ASSERT_TRUE(m.invoke(op)) << op;
    ASSERT_FALSE(voice.oneShotVoices().empty()) << op;
    // The newest voice is the last in the list, so back() belongs to the op just invoked.
    auto clip = engine().clip(voice.oneShotVoices().back());
    ASSERT_NE(clip, nullptr) << op;
    EXPECT_EQ(fileOf(clip->name()), file) << op;
  }
  // Nine ops give nine voices, one each. No frame is stepped within the loop, so the earlier ones
  // are still listed.
  EXPECT_EQ(voice.oneShotVoices().size(), 9u);
  EXPECT_FALSE(voice.isPlaying()) << "one-shots, not the source's own clip";

  // Leaves the entries 0 to 2, while soundTab asks for entry 5. The short list must be logged, not
  // read past its end.
  m.mySounds.resize(3);
  m.soundTab();
  EXPECT_EQ(logs.count("mySounds has no entry 5"), 1) << logs.text();
}

TEST_F(SoundManagerTest, AChangedMusicVolumeIsHeardAtOnceAndMuteSilencesTheMusic) {
  addListener();
  if (!loopback()) GTEST_SKIP() << "no loopback output";
  // Set before the manager is made: the test never asks for music itself and relies on the manager
  // starting it in this scene.
  w().setScene("Menu", 1);
  SoundManager& m = makeManager();
  step();
  ASSERT_TRUE(m.MusicSource->isPlaying());
  // Lets the output run for a moment and discards the result, so the start of the music does not
  // enter the measured level.
  listen(0.2);
  const Levels half = listen(1.0);
  // The ratio below divides by this level, so near silence here would make it meaningless.
  ASSERT_GT(half.left, 0.005);

  GLOBAL_VALUE::Volume_Music(0.25f);
  m.UpdateVolume();
  const Levels quarter = listen(1.0);
  // The volume goes from the default 0.5 to 0.25, so the level should halve: 0.25 / 0.5 = 0.5. The
  // tolerance is there because the two measurements hear different passages of the music.
  EXPECT_NEAR(quarter.left / half.left, 0.5, 0.1);

  m.Onclick_Mute(true);
  EXPECT_FALSE(m.MusicSource->enabled());
  // One frame passes before listening, so the output is measured after the switched-off source has
  // been updated.
  step();
  EXPECT_LT(listen(0.3).peak, 1e-4);
  m.Onclick_Mute(false);
  EXPECT_TRUE(m.MusicSource->enabled());

  GLOBAL_VALUE::Volume_Voice(0.0f);
  m.UpdateVolume();
  EXPECT_FLOAT_EQ(m.VoiceSource->volume, 0.0f);
}

TEST_F(SoundManagerTest, ALaterCopyRemovesItselfWithoutASound) {
  w().setScene("Menu", 1);
  SoundManager& first = makeManager();
  step();
  SoundManager& copy = makeManager();
  // Checked before any frame is stepped: making the copy must not replace the instance, not even
  // briefly.
  EXPECT_EQ(SoundManager::instance.get(), &first);
  // The removal needs frames to take effect. After this, `copy` may refer to a destroyed component
  // and must not be used.
  step(2);
  EXPECT_EQ(w().findComponents<SoundManager>().size(), 1u);
  EXPECT_EQ(musicPlaying(), 1);
  (void)copy;
}

}  // namespace
}  // namespace kb::test
