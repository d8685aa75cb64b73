// A real level with the bot: the level's catalogue plays the fight's sounds by name, the sound manager
// plays each level's own music, once, and carries on across the load of the next level (of another map).

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "audio/AudioPlayer.h"
#include "audio/GlobalAudioPlayer.h"
#include "audio/SoundManager.h"
#include "bot/FighterBot.h"
#include "game/GLOBAL_VALUE.h"
#include "game/LevelData.h"
#include "game/LevelFixture.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/Content.h"

namespace kb::test {
namespace {

class LevelAudio : public LevelFixture {
 protected:
  LevelAudio() : LevelFixture(3) {}

  std::string levelMusic(int level) {
    auto data = Content::of(w()).loadData<LevelData>("LevelData");
    const AssetPath* music = data ? data->levelMusic(level) : nullptr;
    return music ? std::filesystem::path(music->path).filename().string() : std::string();
  }
  int musicPlaying() {
    int n = 0;
    for (AudioSource* s : w().findComponents<AudioSource>()) n += s->outputGroup == "Music" && s->isPlaying();
    return n;
  }
};

TEST_F(LevelAudio, TheFightIsHeardByNameAndEachLevelPlaysItsOwnMusicOnce) {
  // The levels of a map share its music: the test plays the last level of the first map into the first
  // level of the next, whose music differs.
  auto data = Content::of(w()).loadData<LevelData>("LevelData");
  ASSERT_TRUE(data);
  int first = 1;
  while (data->levelSceneName(first + 1) && levelMusic(first) == levelMusic(first + 1)) ++first;
  ASSERT_NE(data->levelSceneName(first + 1), nullptr) << "the test needs two levels with different music";
  const std::string scene1 = *data->levelSceneName(first), scene2 = *data->levelSceneName(first + 1);
  GLOBAL_VALUE::currentLevel(first);
  ASSERT_TRUE(loadScene(w(), scene1));
  FighterBot bot;
  std::map<std::string, std::string> musicOf;  // scene -> the music file heard in it
  std::set<std::string> heard;                 // catalogue names of positional sounds made
  std::map<std::string, SoundManager*> managerOf;
  std::map<std::string, AudioPlayer*> playerOf;
  int doubleMusicFrames = 0;
  int framesInSecond = 0;
  for (int frame = 0; frame < 60 * 300 && framesInSecond < 120; ++frame) {
    run(1);
    bot.tick(w());
    const std::string scene = w().sceneName();
    if (frame < 2 || w().sceneChangePending()) continue;
    framesInSecond += scene == scene2;
    doubleMusicFrames += musicPlaying() > 1;
    if (SoundManager* m = SoundManager::instance.get()) {
      managerOf.emplace(scene, m);
      if (AudioSource* music = m->MusicSource.get(); music && music->isPlaying())
        musicOf[scene] = std::filesystem::path(music->clip).filename().string();
    }
    if (AudioPlayer* p = GlobalAudioPlayer::audioPlayer.get()) {
      playerOf.emplace(scene, p);
      std::set<std::string> names;
      for (const AudioItem& i : p->AudioList) names.insert(i.name);
      for (AudioSource* s : w().findComponents<AudioSource>())
        if (s->isPlaying() && names.count(s->object().name())) heard.insert(s->object().name());
    }
  }
  ASSERT_EQ(w().sceneName(), scene2) << "the bot did not clear " << scene1;
  EXPECT_EQ(musicOf[scene1], levelMusic(first));
  EXPECT_EQ(musicOf[scene2], levelMusic(first + 1));
  EXPECT_EQ(doubleMusicFrames, 0) << "two music sources at once";
  EXPECT_EQ(managerOf[scene1], managerOf[scene2]) << "one sound manager for the run";
  EXPECT_NE(playerOf[scene1], nullptr);
  EXPECT_NE(playerOf[scene2], nullptr) << "each level has its own catalogue";
  // Blows, swings and voices of the fight, all found in the catalogue.
  std::string all;
  for (const auto& n : heard) all += n + " ";
  // The bot takes the weapon lying near the level's start, so its blows include a weapon's.
  EXPECT_TRUE(heard.count("BaseballBatHit") || heard.count("PipeHit") || heard.count("BulletHit")) << all;
  for (const char* name : {"Punch1", "Whoosh", "EnemyDeath", "PlayerHit"})
    EXPECT_TRUE(heard.count(name)) << name << " not among: " << all;
  EXPECT_GE(heard.size(), 10u);
  EXPECT_EQ(logs.count("no sfx found"), 0) << logs.text();
  EXPECT_EQ(logs.count("no AudioPlayer"), 0) << logs.text();
  EXPECT_EQ(logs.count("AUDIO:"), 0) << logs.text();
}

}  // namespace
}  // namespace kb::test
