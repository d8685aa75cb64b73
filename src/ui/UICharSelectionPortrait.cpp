/*
 * Fills one shop button with a fighter's data, works out whether that fighter is locked, and turns
 * clicks into a pop-up or a selection. SetupCharButton copies the data and ends in ShowLock, which
 * sets isEnable; OnClick obeys that flag. The video and diamond buttons leave this object's name
 * in GLOBAL_VALUE, by which Panel_Fly_Controler finds the button again to buy the fighter and
 * refresh its lock.
 */
#include "ui/UICharSelectionPortrait.h"

#include <limits>

#include "audio/SoundManager.h"
#include "combat/GameLinks.h"
#include "game/GLOBAL_VALUE.h"
#include "game/GlobalPlayerData.h"
#include "game/LevelData.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiText.h"
#include "ui/CharSelection.h"
#include "ui/Panel_Fly_Controler.h"
#include "ui/UIManager.h"

KB_DEFINE_COMPONENT(UICharSelectionPortrait, "UICharSelectionPortrait")
void UICharSelectionPortrait::describe(kb::TypeBuilder<UICharSelectionPortrait>& t) {
  t.field("Textname", &UICharSelectionPortrait::Textname)
      .field("posCharPic", &UICharSelectionPortrait::posCharPic)
      .field("posStat", &UICharSelectionPortrait::posStat)
      .field("HUDPortrait", &UICharSelectionPortrait::HUDPortrait)
      .field("PlayerPrefab", &UICharSelectionPortrait::PlayerPrefab)
      .field("Border", &UICharSelectionPortrait::Border)
      .field("BorderColorDefault", &UICharSelectionPortrait::BorderColorDefault)
      .field("BorderColorOver", &UICharSelectionPortrait::BorderColorOver)
      .field("BorderColorHighlight", &UICharSelectionPortrait::BorderColorHighlight)
      .field("PlaySFXOnClick", &UICharSelectionPortrait::PlaySFXOnClick)
      .field("imgLock", &UICharSelectionPortrait::imgLock)
      .field("btnViewAds", &UICharSelectionPortrait::btnViewAds)
      .field("btnDiamond", &UICharSelectionPortrait::btnDiamond)
      .field("btnLevel", &UICharSelectionPortrait::btnLevel)
      .field("txtDiamond", &UICharSelectionPortrait::txtDiamond)
      .field("txtLevel", &UICharSelectionPortrait::txtLevel)
      .field("myShopCost", &UICharSelectionPortrait::myShopCost)
      .op("SetupCharButton", &UICharSelectionPortrait::SetupCharButton)
      .op("ShowLock", &UICharSelectionPortrait::ShowLock)
      .op("Unclock_me", &UICharSelectionPortrait::Unclock_me)
      .op("btnViewAdClick", &UICharSelectionPortrait::btnViewAdClick)
      .op("btnDiamondClick", &UICharSelectionPortrait::btnDiamondClick)
      .op("btnLevelClick", &UICharSelectionPortrait::btnLevelClick)
      .op("OnClick", &UICharSelectionPortrait::OnClick);
}

namespace {
void setOn(const kb::Ref<kb::SceneObject>& o, bool on) {
  if (kb::SceneObject* p = o.get()) p->setActive(on);
}
// Null when there is no interface manager or it holds no level data; callers test for it.
const LevelData* shopData() {
  UIManager* ui = UIManager::instance.get();
  return ui ? ui->myLevelData.get() : nullptr;
}
}  // namespace

// Takes the display name from the game data, then the text already on the button, and the prefab's
// name only when there is no text either.
std::string UICharSelectionPortrait::fighterName() const {
  const LevelData* data = shopData();
  if (const CharacterData* c = data ? data->characterByPrefabName(prefabName()) : nullptr)
    return c->displayName();
  const kb::UiText* t = Textname.get();
  return t ? t->text : prefabName();
}

// An empty result means that no fighter is set, and callers check for it before they unlock or
// buy.
std::string UICharSelectionPortrait::prefabName() const {
  const kb::SceneObject* p = PlayerPrefab.get();
  return p ? p->name() : std::string();
}

void UICharSelectionPortrait::SetupCharButton(int index) {
  const LevelData* data = shopData();
  const PlayerList* entry = data ? data->shopEntry(index) : nullptr;
  const CharacterData* c = data ? data->shopCharacter(index) : nullptr;
  // The entry supplies the price and the character supplies the rest, so both are needed.
  // Returning here leaves the button's earlier contents unchanged.
  if (!entry || !c) {
    kb::logError("UICharSelectionPortrait: no shop fighter {} in the game data; the button stays empty",
                 index);
    return;
  }
  if (kb::UiText* t = Textname.get()) t->setText(c->displayName());
  // A fighter without a picture keeps the button's own (the template's stand-in).
  if (kb::UiImage* pic = posCharPic.get(); pic && !c->Pic.path.empty()) pic->sprite = c->Pic.path;
  // The order has to match the sliders in posStat: power, speed, jump. Fewer than three sliders
  // are filled as far as they go, and further ones are ignored.
  const int ratings[3] = {c->Power, c->Speed, c->Jump};
  for (std::size_t i = 0; i < posStat.size() && i < 3; ++i)
    if (kb::UiSlider* s = posStat[i].get())
      s->setValueSilently(static_cast<float>(ratings[i]) / kRatingScale);
  HUDPortrait = c->Icon;
  PlayerPrefab = c->Prefab;
  myShopCost = entry->shopCost;
  // Comes last because it reads the prefab and the price set just above.
  ShowLock();
}

void UICharSelectionPortrait::ShowLock() {
  const std::string name = prefabName();
  // Ownership is tested before the price, so a bought fighter stays open whatever it costs. A
  // price of 0 is free for everyone.
  if ((!name.empty() && GLOBAL_VALUE::isBought(name)) || myShopCost == 0) {
    lockStatus = LockStatus::noLock;
  } else if (myShopCost == kVideoPrice) {
    lockStatus = LockStatus::Lock_Ads;
  } else if (myShopCost > 0) {
    lockStatus = LockStatus::Lock_Diamonds;
    if (kb::UiText* t = txtDiamond.get()) t->setText(std::to_string(myShopCost));
  } else {
    // -INT_MIN does not fit an int.
    const long long level = -static_cast<long long>(myShopCost);
    // The level itself has to be passed: a price of -5 means level 5, so a reach of 5 stays locked
    // and 6 opens the fighter.
    lockStatus = GLOBAL_VALUE::levelReach() > level ? LockStatus::noLock : LockStatus::Lock_level;
    if (kb::UiText* t = txtLevel.get()) t->setText(std::to_string(level));
  }
  // The lock picture and the three buttons follow from the one status, so at most one way to
  // unlock is offered at a time.
  isEnable = lockStatus == LockStatus::noLock;
  setOn(imgLock, !isEnable);
  setOn(btnViewAds, lockStatus == LockStatus::Lock_Ads);
  setOn(btnDiamond, lockStatus == LockStatus::Lock_Diamonds);
  setOn(btnLevel, lockStatus == LockStatus::Lock_level);
}

void UICharSelectionPortrait::Unclock_me() {
  const std::string name = prefabName();
  if (name.empty()) {
    kb::logError("UICharSelectionPortrait: '{}' has no fighter to unlock", object().name());
    return;
  }
  // Stores the ownership without touching the diamond balance. ShowLock then reads it back and
  // opens the button.
  GLOBAL_VALUE::Bought(name);
  ShowLock();
  if (SoundManager* s = SoundManager::instance.get()) s->soundPurchase();
}

void UICharSelectionPortrait::btnViewAdClick() {
  // The scene object's name is stored, not the fighter's, because the purchase searches the world
  // for this button.
  GLOBAL_VALUE::currentCharName_shop(object().name());
  kb::logInfo("ViewAds {}", object().name());
  if (Panel_Fly_Controler* p = world().findComponent<Panel_Fly_Controler>()) {
    p->SetPanelCharName(fighterName());
    p->Show_Panel_CharAds();
  } else {
    kb::logError("UICharSelectionPortrait: no panel controller in the scene for the video pop-up");
  }
}

void UICharSelectionPortrait::btnDiamondClick() {
  GLOBAL_VALUE::currentCharName_shop(object().name());
  if (Panel_Fly_Controler* p = world().findComponent<Panel_Fly_Controler>()) {
    p->SetPanelCharName(fighterName());
    // The pop-up opens even when the balance is too low; the refusal comes when the player tries
    // to buy.
    p->Show_Panel_CharDiamond(myShopCost);
  } else {
    kb::logError("UICharSelectionPortrait: no panel controller in the scene for the diamond pop-up");
  }
}

void UICharSelectionPortrait::btnLevelClick() {
  // The smallest int has no positive counterpart, so it shows as level 0, as does a price that is
  // not negative.
  const int level = myShopCost < 0 && myShopCost != std::numeric_limits<int>::min() ? -myShopCost : 0;
  if (Panel_Fly_Controler* p = world().findComponent<Panel_Fly_Controler>()) {
    p->SetPanelCharName(fighterName());
    p->Show_Panel_CharLevel(level);
  } else {
    kb::logError("UICharSelectionPortrait: no panel controller in the scene for the level pop-up");
  }
}

void UICharSelectionPortrait::border(const kb::Color& c) {
  if (kb::UiImage* b = Border.get()) b->color = c;
}

void UICharSelectionPortrait::Select() {
  // The chosen button keeps its highlight while the pointer or focus passes over it.
  if (!Selected) border(BorderColorOver);
}
void UICharSelectionPortrait::Deselect() {
  if (!Selected) border(BorderColorDefault);
}

void UICharSelectionPortrait::ResetAllButtons() {
  // Goes through the buttons of the whole world, this one included, so OnClick has to mark its own
  // button afterwards or the mark would be lost.
  for (UICharSelectionPortrait* p : world().findComponents<UICharSelectionPortrait>()) {
    p->border(p->BorderColorDefault);
    p->Selected = false;
  }
}

void UICharSelectionPortrait::OnClick() {
  // A locked fighter ignores the click; its own unlock button opens the matching pop-up.
  if (!isEnable) return;
  ResetAllButtons();
  Selected = true;
  border(BorderColorHighlight);
  if (!PlaySFXOnClick.empty()) GameLinks::PlaySFX(PlaySFXOnClick);
  if (CharSelection* cs = world().findComponent<CharSelection>()) cs->SelectPlayer(PlayerPrefab.get());
  GlobalPlayerData::PlayerHUDPortrait = HUDPortrait;
  const LevelData* data = shopData();
  const CharacterData* c = data ? data->characterByPrefabName(prefabName()) : nullptr;
  // The selection and the portrait have already taken effect here, so a missing entry leaves just
  // PlayerName at its previous value.
  if (!c) {
    kb::logError("UICharSelectionPortrait: the fighter '{}' is in no charData entry; no name for the HUD",
                 prefabName());
    return;
  }
  GlobalPlayerData::PlayerName = c->displayName();
}
