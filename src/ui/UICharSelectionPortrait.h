#pragma once
// UICharSelectionPortrait: one fighter button of the character selection, which is also the shop. It
// shows the fighter's picture, name and ratings and, while the fighter is not available, a lock with
// its way to open: a video, diamonds, or a level to reach. Clicking an available fighter chooses it
// for the coming level.

#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/FieldTypes.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerHandler.h"

namespace kb {
class UiImage;
class UiSlider;
class UiText;
}  // namespace kb

enum class LockStatus { noLock = 0, Lock_level = 1, Lock_Ads = 2, Lock_Diamonds = 3 };

class UICharSelectionPortrait : public kb::Behaviour, public kb::PointerHandler {
  KB_COMPONENT(UICharSelectionPortrait, kb::Behaviour)
 public:
  /// Price code meaning "one rewarded video".
  static constexpr int kVideoPrice = 999;
  /// Ratings are out of this many points.
  static constexpr float kRatingScale = 10.0f;

  kb::Ref<kb::UiText> Textname;
  kb::Ref<kb::UiImage> posCharPic;
  /// [0] power, [1] speed, [2] jump.
  std::vector<kb::Ref<kb::UiSlider>> posStat;
  kb::AssetPath HUDPortrait;
  /// The fighter's template; its object name is the purchase key.
  kb::Ref<kb::SceneObject> PlayerPrefab;
  kb::Ref<kb::UiImage> Border;
  kb::Color BorderColorDefault{1, 1, 1, 1};
  kb::Color BorderColorOver{1, 0.85f, 0.4f, 1};
  kb::Color BorderColorHighlight{1, 0.6f, 0.1f, 1};
  std::string PlaySFXOnClick;
  bool Selected = false;
  kb::Ref<kb::SceneObject> imgLock;
  kb::Ref<kb::SceneObject> btnViewAds;
  kb::Ref<kb::SceneObject> btnDiamond;
  kb::Ref<kb::SceneObject> btnLevel;
  kb::Ref<kb::UiText> txtDiamond;
  kb::Ref<kb::UiText> txtLevel;
  int myShopCost = 0;
  bool isEnable = false;
  LockStatus lockStatus = LockStatus::noLock;

  /// Fills the button from shop entry `index` of the active variant (the screen manager's message).
  void SetupCharButton(int index);
  /// Computes and shows the lock.
  void ShowLock();
  /// Stores the fighter as bought and shows it unlocked, with the purchase sound.
  void Unclock_me();
  void btnViewAdClick();
  void btnDiamondClick();
  void btnLevelClick();
  void Select();
  void Deselect();
  /// Chooses the fighter when it is available.
  void OnClick();
  /// Clears the selection of every fighter button.
  void ResetAllButtons();

  /// The purchase key of the fighter ("" without a template).
  std::string prefabName() const;
  /// The fighter's name as the game shows it (the game data's, else the button's label).
  std::string fighterName() const;

  void onPointerEnter(const kb::PointerEvent&) override { Select(); }
  void onPointerExit(const kb::PointerEvent&) override { Deselect(); }
  void onPointerClick(const kb::PointerEvent&) override { OnClick(); }

 private:
  void border(const kb::Color& c);
};
