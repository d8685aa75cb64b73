// Every sound name the content asks for has a clip in the level's catalogue, and every sound file is
// used by something.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "AudioFixture.h"
#include "audio/AudioPlayer.h"
#include "audio/SFX_Clip.h"
#include "audio/SoundManager.h"
#include "game/LevelData.h"
#include "platform/audio/AudioClip.h"
#include "platform/content/Content.h"

namespace kb::test {
namespace {

namespace fs = std::filesystem;

/// Fields that hold a sound name, in every type that has one (damage records, fighters, enemies,
/// weapons, pickups, breakables, buttons, PlaySFXOnStart).
const std::set<std::string> kSoundNameFields = {
    "hitSFX",      "pickupSFX",     "SFX",           "sfx",         "knockdownVoiceSFX",
    "hitVoiceSFX", "DeathVoiceSFX", "defenceHitSFX", "jumpUpVoice", "jumpLandVoice",
    "SFX_Ahh",     "SFX_Deadth",    "useSound",      "breakSound",  "PlaySFXOnClick"};

/// Reads a content file the way the loader does (comments allowed).
nlohmann::json readJson(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream text;
  text << in.rdbuf();
  // Exceptions are off, so text that does not parse gives a discarded value. That is neither
  // object, array nor string, and both collectors below take nothing from it.
  return nlohmann::json::parse(text.str(), nullptr, false, true);
}

/// Sound names in `j`: values of the sound-name fields, and the text of PlaySFX animation events.
void collectNames(const nlohmann::json& j, const std::string& file, std::map<std::string, std::string>& out) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      // Empty strings are skipped, as such a field asks for no sound. emplace keeps the first
      // place recorded for a name, so a name used in ten files is reported with one of them.
      if (kSoundNameFields.count(it.key()) && it->is_string() && !it->get<std::string>().empty())
        out.emplace(it->get<std::string>(), file + " (" + it.key() + ")");
    }
    // "text" counts only beside the op PlaySFX; under another op it is not taken for a sound name.
    if (j.value("op", "") == "PlaySFX" && j.contains("text") && j["text"].is_string())
      out.emplace(j["text"].get<std::string>(), file + " (PlaySFX event)");
    // Iterating an object yields its values without their keys. Strings and numbers match neither
    // branch, so the recursion ends at them.
    for (const auto& v : j) collectNames(v, file, out);
  } else if (j.is_array()) {
    for (const auto& v : j) collectNames(v, file, out);
  }
}

/// Every ".ogg" text in `j`.
void collectFiles(const nlohmann::json& j, std::set<std::string>& out) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    // The size check leaves out a bare ".ogg" with no name before it. Normalising makes
    // "sounds/./a.ogg" and "sounds/a.ogg" one entry, in the same form relative() returns, so the
    // two can be compared as text.
    if (s.size() > 4 && s.ends_with(".ogg")) out.insert(fs::path(s).lexically_normal().string());
  } else if (j.is_object() || j.is_array()) {
    for (const auto& v : j) collectFiles(v, out);
  }
}

// Both content tests compare paths as text, so every path has to pass through relative() or
// collectFiles() before it is stored or looked up.
class SoundContentTest : public AudioFixture {
 protected:
  fs::path root() { return Content::of(w()).root(); }
  /// A path as the content folder knows it (asset paths may be held relative or resolved).
  std::string relative(const std::string& path) {
    const fs::path p(path);
    // With the root "/c", both "/c/sounds/x/../a.ogg" and "sounds/a.ogg" become "sounds/a.ogg".
    // The work is purely on the text: the disk is not consulted and links are not followed.
    return (p.is_absolute() ? p.lexically_relative(root()) : p).lexically_normal().string();
  }
  // Each call instantiates another AudioPlayer in the world, so a test should call this once and
  // keep the reference. It points into that object and is valid only as long as the object lives.
  const AudioPlayer& catalogue() {
    SceneObject* o = Content::of(w()).instantiate("AudioPlayer");
    EXPECT_NE(o, nullptr);
    return *o->getComponent<AudioPlayer>();
  }
};

TEST_F(SoundContentTest, EveryNameTheContentOrTheCodeAsksForHasAClipThatLoads) {
  std::map<std::string, std::string> wanted;  // name -> where it is asked for
  for (const auto& e : fs::recursive_directory_iterator(root())) {
    if (e.path().extension() == ".json")
      collectNames(readJson(e.path()), relative(e.path().string()), wanted);
  }
  // Added after the content's names, so a name found in both keeps the content file as its place
  // in the failure message.
  for (SFX_Clip c : allSFX_Clips()) wanted.emplace(std::string(toString(c)), "SFX_Clip");
  // The enum alone can bring at most its own count of names. A larger map proves that the walk
  // found at least one name outside the enum, so the test cannot pass on an empty or wrong folder.
  ASSERT_GT(wanted.size(), allSFX_Clips().size()) << "the content's own names were found";

  const AudioPlayer& p = catalogue();
  std::map<std::string, const AudioItem*> items;
  // The pointers refer into AudioList, which must not change while they are used. If two items
  // share a name, the first one is checked.
  for (const AudioItem& i : p.AudioList) items.emplace(i.name, &i);
  for (const auto& [name, where] : wanted) {
    auto it = items.find(name);
    if (it == items.end()) {
      ADD_FAILURE() << "'" << name << "' (" << where << ") has no catalogue item";
      // Goes on to the next name, so one run lists every missing item; `it` must not be
      // dereferenced here.
      continue;
    }
    EXPECT_FALSE(it->second->clip.empty()) << name << ": no clips";
    for (const AssetPath& c : it->second->clip) {
      EXPECT_FALSE(c.empty()) << name << ": a clip file is missing";
      // An empty path joined to the root would name the content folder itself, so it is reported
      // above and not loaded.
      if (!c.empty()) {
        EXPECT_NE(AudioClip::load((root() / relative(c.path)).string()), nullptr) << name << ": " << c.path;
      }
    }
  }
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 0) << logs.text();
}

TEST_F(SoundContentTest, EverySoundFileIsPlayedBySomething) {
  // Filled from the catalogue, the sound manager, the level data and the scene and template files.
  // A new place that holds clips must be added here too, or its files are reported as dead.
  std::set<std::string> used;
  for (const AudioItem& i : catalogue().AudioList)
    for (const AssetPath& c : i.clip) used.insert(relative(c.path));
  SceneObject* manager = Content::of(w()).instantiate("SoundManager");
  ASSERT_NE(manager, nullptr);
  const SoundManager& m = *manager->getComponent<SoundManager>();
  // Asserted before the clips are collected, so a list of the wrong length stops the test here and
  // does not show up as a series of dead files.
  ASSERT_EQ(m.mySounds.size(), size_t(SoundManager::kInterfaceSounds));
  for (const AssetPath& c : m.mySounds) used.insert(relative(c.path));
  used.insert(relative(m.menuClip.path));
  auto data = Content::of(w()).loadData<LevelData>("LevelData");
  ASSERT_NE(data, nullptr);
  for (const AssetPath& c : data->musicClip) used.insert(relative(c.path));
  for (const auto& theme : data->mySoundThemeData) used.insert(relative(theme.Sound.path));
  // Clips set directly on audio sources of scenes and templates.
  for (const char* folder : {"scenes", "templates"})
    for (const auto& e : fs::recursive_directory_iterator(root() / folder))
      if (e.path().extension() == ".json") collectFiles(readJson(e.path()), used);

  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(root() / "sounds")) {
    if (e.path().extension() != ".ogg") continue;
    ++files;
    const std::string rel = relative(e.path().string());
    EXPECT_TRUE(used.count(rel)) << rel << " is played by nothing (a dead file)";
  }
  // The loop above would pass with no files at all; this floor shows that the folder was really
  // searched.
  EXPECT_GT(files, 40);
}

TEST(SFX_ClipNames, MembersAreNamedInValueOrder) {
  ASSERT_EQ(allSFX_Clips().size(), 40u);
  EXPECT_EQ(toString(SFX_Clip::DefaultHit), "DefaultHit");
  EXPECT_EQ(toString(SFX_Clip::Music), "Music");
  EXPECT_EQ(toString(SFX_Clip::Player_Ahh_F), "Player_Ahh_F");
  EXPECT_EQ(toString(SFX_Clip::Player_Ahh), "Player_Ahh");
  EXPECT_EQ(toString(SFX_Clip::BaseballBatBreak), "BaseballBatBreak");
  // The 40 members have the values 0 to 39, so 40 is the first value past the end and -1 the last
  // one before the start. Both give an empty name.
  EXPECT_EQ(toString(SFX_Clip(40)), "");
  EXPECT_EQ(toString(SFX_Clip(-1)), "");
  // Position and value must agree: the member at index 7 has the value 7. Inserting or reordering
  // members in only one of the two places breaks this.
  for (size_t i = 0; i < allSFX_Clips().size(); ++i) EXPECT_EQ(int(allSFX_Clips()[i]), int(i));
}

}  // namespace
}  // namespace kb::test
