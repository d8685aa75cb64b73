/*
 * Maps the game's persistent values onto the shared settings store, one string key per value, with
 * the default for an absent key given in the getter. Plain setters pass their value on unchecked
 * and report nothing, while the two batch operations return whether the store took the write. Key
 * strings are repeated in getters, setters and batches, so a renamed key must change in all of
 * them, and values saved under the old name would no longer be found.
 */
#include "game/GLOBAL_VALUE.h"

#include "platform/store/SettingsStore.h"

namespace {
kb::SettingsStore& store() { return kb::SettingsStore::shared(); }
// The item name is appended with no separator, so "Axe" is kept under "boughtAxe"; reads and
// purchases share this helper so that their keys agree.
std::string boughtKey(std::string_view item) { return "bought" + std::string(item); }
}  // namespace

int GLOBAL_VALUE::Diamond() { return store().getInt("Diamond", 0); }
void GLOBAL_VALUE::Diamond(int value) { store().setInt("Diamond", value); }
int GLOBAL_VALUE::levelReach() { return store().getInt("levelReach", 1); }
void GLOBAL_VALUE::levelReach(int value) { store().setInt("levelReach", value); }
int GLOBAL_VALUE::currentLevel() { return store().getInt("currentLevel", 1); }
void GLOBAL_VALUE::currentLevel(int value) { store().setInt("currentLevel", value); }
float GLOBAL_VALUE::Volume_Music() { return store().getFloat("volumeMusic", 0.5f); }
void GLOBAL_VALUE::Volume_Music(float value) { store().setFloat("volumeMusic", value); }
float GLOBAL_VALUE::Volume_Voice() { return store().getFloat("volumeVoice", 1.0f); }
void GLOBAL_VALUE::Volume_Voice(float value) { store().setFloat("volumeVoice", value); }
int GLOBAL_VALUE::RewardChoose() { return store().getInt("RewardChoose", 0); }
void GLOBAL_VALUE::RewardChoose(int value) { store().setInt("RewardChoose", value); }
bool GLOBAL_VALUE::adsEnabled() { return store().getInt("adsEnabled", 1) != 0; }
std::string GLOBAL_VALUE::currentCharName_shop() { return store().getString("currentCharName_shop", ""); }
void GLOBAL_VALUE::currentCharName_shop(std::string_view value) {
  store().setString("currentCharName_shop", value);
}
bool GLOBAL_VALUE::isBought(std::string_view item) { return store().getInt(boughtKey(item), 0) == 1; }
void GLOBAL_VALUE::Bought(std::string_view item) { store().setInt(boughtKey(item), 1); }

// Both checks come before the subtraction: a negative price would otherwise add diamonds. With 25
// stored, a price of 10 writes 15, a price of 25 writes 0, and 26 is refused.
bool GLOBAL_VALUE::BuyWithDiamonds(std::string_view item, int price) {
  const int balance = Diamond();
  if (price < 0 || balance < price) return false;
  return store().setAll({{"Diamond", balance - price}, {boughtKey(item), 1}});
}

// The reach is only ever raised: winning level 3 with a reach of 7 passes 4, which sets
// currentLevel to 4 and leaves levelReach at 7.
bool GLOBAL_VALUE::StoreProgress(int next) {
  std::vector<kb::SettingsChange> changes{{"currentLevel", next}};
  if (levelReach() < next) changes.push_back({"levelReach", next});
  return store().setAll(changes, /*keepOnFailure=*/true);
}
