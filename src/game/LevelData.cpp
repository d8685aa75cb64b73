/*
 * Binds the level catalogue's fields to their stored names and turns the indices held in it into
 * pointers to its entries. Lookups chain: gameSelect leads to the active variant, the variant to a
 * level or shop entry, and that entry's own index to a scene name, clip or fighter. A link that
 * fails logs its own line and returns nullptr, and the callers above it return without logging
 * again. The pointers lead into the asset's vectors, so they hold only while the asset lives and
 * those vectors stay unchanged.
 */
#include "game/LevelData.h"

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"

KB_DEFINE_RECORD(LevelData, "LevelData")
void LevelData::describe(kb::TypeBuilder<LevelData>& t) {
  t.field("strTabsName", &LevelData::strTabsName)
      .field("strGameName", &LevelData::strGameName)
      .field("mySoundThemeData", &LevelData::mySoundThemeData)
      .field("charData", &LevelData::charData)
      .field("enermyData", &LevelData::enermyData)
      .field("enemyGroup", &LevelData::enemyGroup)
      .field("mapData", &LevelData::mapData)
      .field("musicClip", &LevelData::musicClip)
      .field("musicName", &LevelData::musicName)
      .field("musicID", &LevelData::musicID)
      .field("fixID", &LevelData::fixID)
      .field("gameSelect", &LevelData::gameSelect)
      .field("myReskinJob", &LevelData::myReskinJob);
}

void LevelData::onEnable() {
  strTabsName = {"Game", "Player", "Enemy", "EnemyGroup", "Map", "Music"};
  // Cleared first because the loop appends: a stored list or a second call would otherwise leave
  // more than the labels G1 to G15.
  strGameName.clear();
  // Not `"G" + std::to_string(i)`: GCC 12 at -O3 warns falsely on a literal plus a temporary string.
  for (int i = 1; i <= 15; ++i) strGameName.push_back(std::string("G").append(std::to_string(i)));
  // 0 counts as an override, since it picks the first variant. A number past the last variant is
  // accepted here and reported by activeReskinJob().
  if (variantOverride >= 0) gameSelect = variantOverride;
}

namespace {
template <class T>
const T* at(const std::vector<T>& list, long long index) {
  // The sign is tested before the cast to size_t, where -1 would become a huge index. An empty
  // list yields nullptr for every index.
  return index >= 0 && index < static_cast<long long>(list.size()) ? &list[static_cast<std::size_t>(index)]
                                                                   : nullptr;
}
}  // namespace

const Reskin_job* LevelData::activeReskinJob() const {
  const Reskin_job* job = at(myReskinJob, gameSelect);
  if (!job)
    kb::logError("LevelData: gameSelect {} is outside myReskinJob ({} entries)", gameSelect,
                 myReskinJob.size());
  return job;
}

const Enemy_Level_Scene* LevelData::levelEntry(int level) const {
  const Reskin_job* job = activeReskinJob();
  if (!job) return nullptr;
  const int count = job->myReskin_Job_Setting.NumberLevel;
  // Both limits apply: with NumberLevel 30 and 20 entries, level 20 reads entry 19 and level 21
  // yields nullptr.
  const Enemy_Level_Scene* entry =
      level >= 1 && level <= count ? at(job->enemy_Level_Scene, static_cast<long long>(level) - 1) : nullptr;
  if (!entry)
    kb::logError(
        "LevelData: level {} is outside the levels of variant {} (NumberLevel {}, {} entries in "
        "enemy_Level_Scene)",
        level, gameSelect, count, job->enemy_Level_Scene.size());
  return entry;
}

const std::string* LevelData::levelSceneName(int level) const {
  const Enemy_Level_Scene* entry = levelEntry(level);
  if (!entry) return nullptr;
  const std::string* name = at(mapData, entry->sceneName);
  if (!name)
    kb::logError("LevelData: level {} names scene {}, outside mapData ({} entries)", level, entry->sceneName,
                 mapData.size());
  return name;
}

const kb::AssetPath* LevelData::levelMusic(int level) const {
  const Enemy_Level_Scene* entry = levelEntry(level);
  if (!entry) return nullptr;
  const kb::AssetPath* clip = at(musicClip, entry->music);
  if (!clip)
    kb::logError("LevelData: level {} names music {}, outside musicClip ({} entries)", level, entry->music,
                 musicClip.size());
  return clip;
}

const PlayerList* LevelData::shopEntry(int button) const {
  const Reskin_job* job = activeReskinJob();
  if (!job) return nullptr;
  // playerListLeng can hide entries at the end of the list. A negative button passes this test and
  // is refused by at().
  const PlayerList* entry = button < job->playerListLeng ? at(job->playerList, button) : nullptr;
  if (!entry)
    kb::logError(
        "LevelData: shop button {} is outside the shop of variant {} (playerListLeng {}, {} entries in "
        "playerList)",
        button, gameSelect, job->playerListLeng, job->playerList.size());
  return entry;
}

const CharacterData* LevelData::shopCharacter(int button) const {
  const PlayerList* entry = shopEntry(button);
  if (!entry) return nullptr;
  const CharacterData* c = at(charData, entry->charName);
  if (!c)
    kb::logError("LevelData: shop button {} names fighter {}, outside charData ({} entries)", button,
                 entry->charName, charData.size());
  return c;
}

const CharacterData* LevelData::characterByPrefabName(const std::string& prefabName) const {
  // A fighter without a template has the name "", so an empty search would match it.
  if (prefabName.empty()) return nullptr;
  // When two records share a template name, the earlier one wins.
  for (const CharacterData& c : charData)
    if (c.prefabName() == prefabName) return &c;
  return nullptr;
}
