#pragma once
// The data asset "LevelData": fighters, enemies, level scenes, music and the game variants.
// Loaded once per world with kb::Content::loadData<LevelData>("LevelData"); every loader shares it.
//
// The readers below check the indices the asset holds (gameSelect, level numbers, sceneName, music,
// charName, playerListLeng): an index outside its table logs one error and yields nullptr, and the
// caller ends its current step. Nothing is guessed.

#include <string>
#include <vector>

#include "game/LevelDataRecords.h"

class LevelData {
 public:
  KB_RECORD(LevelData)

  std::vector<std::string> strTabsName;
  std::vector<std::string> strGameName;
  std::vector<SoundThemes_Data> mySoundThemeData;
  std::vector<CharacterData> charData;
  std::vector<EnemyData> enermyData;
  std::vector<std::string> enemyGroup;
  std::vector<std::string> mapData;
  std::vector<kb::AssetPath> musicClip;
  std::vector<std::string> musicName;
  std::vector<std::string> musicID;
  std::vector<int> fixID;
  int gameSelect = 0;
  std::vector<Reskin_job> myReskinJob;

  /// When >= 0, replaces the authored gameSelect of every LevelData loaded afterwards (the command
  /// line's --variant, for this process only; never stored).
  static inline int variantOverride = -1;

  /// Runs when the asset is loaded: overwrites the two label arrays of the authoring tool.
  void onEnable();

  // [SECTION] Checked readers (nullptr: logged, the caller's step ends)
  /// myReskinJob[gameSelect].
  const Reskin_job* activeReskinJob() const;
  /// Entry N - 1 of the active variant's enemy_Level_Scene for level N (1..NumberLevel).
  const Enemy_Level_Scene* levelEntry(int level) const;
  /// mapData[sceneName] of level N: the name of its scene.
  const std::string* levelSceneName(int level) const;
  /// musicClip[music] of level N.
  const kb::AssetPath* levelMusic(int level) const;
  /// The fighter of shop button `button` (0 .. playerListLeng - 1) of the active variant.
  const PlayerList* shopEntry(int button) const;
  /// charData[charName] of shop button `button`.
  const CharacterData* shopCharacter(int button) const;
  /// The fighter whose Prefab's object name is `prefabName`; nullptr (not logged) when none.
  const CharacterData* characterByPrefabName(const std::string& prefabName) const;
};
