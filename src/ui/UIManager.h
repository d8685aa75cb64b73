#pragma once
// UIManager: the level's interface canvas (tagged "UI"). It holds the table of named screens and
// switches them by name, fades the overlay in whenever a screen is shown, builds the strip of fighter
// buttons for the character selection, and shows the lift / throw action button in the state the
// fighter's combat code asks for. The level's instance survives scene loads; a screen manager that
// belongs to its scene (the menu's) takes over from one kept from an earlier scene.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "player/IScreenManager.h"
#include "ui/UI_Screen.h"

namespace kb {
class SceneObject;
class UiRect;
}  // namespace kb
class LevelData;
class UIFader;

class UIManager : public kb::Behaviour, public IScreenManager {
  KB_COMPONENT(UIManager, kb::Behaviour)
 public:
  /// The single instance; absent until one is created.
  static inline kb::Ref<UIManager> instance;

  /// The full-screen fade overlay; required.
  kb::Ref<UIFader> UI_fader;
  /// The screen table (scene data).
  std::vector<UI_Screen> UIMenus;
  /// One fighter button (the shop fills in its portrait) and the grid the buttons are placed in.
  kb::Ref<kb::SceneObject> charBtnPrefab;
  kb::Ref<kb::UiRect> CharBtn_Panel;
  /// The game data (the data asset "LevelData"), loaded on creation.
  std::shared_ptr<LevelData> myLevelData;
  /// The lift and the throw action buttons.
  kb::Ref<kb::SceneObject> btnPickUp;
  kb::Ref<kb::SceneObject> btnThrow;
  /// 8-bit RGBA tints: [0] an idle action button, [1] an active one.
  std::vector<kb::Vec4> btnColor{{255, 255, 255, 150}, {255, 220, 90, 255}};
  bool isBtnPickup_Showed = false;
  bool isBtnThrow_Showed = false;
  /// True (a level's canvas): kept across scene loads, and a later screen manager that also survives
  /// loads removes itself. False (the menu's): it lives with its scene and, on creation, removes a
  /// screen manager kept from an earlier scene and becomes the instance.
  bool survivesSceneLoads = true;

  /// Width of one fighter button in the strip, canvas units.
  static constexpr float kCharButtonWidth = 250.0f;

  // IScreenManager
  void ShowMenu(const std::string& name, bool disableAllScreens) override;
  void CloseMenu(const std::string& name) override;
  void FadeScreen(bool cover, float duration, float delay) override;
  void btnPickUp_Show(int status) override;
  bool isBtnPickupShowed() const override { return isBtnPickup_Showed; }
  bool isBtnThrowShowed() const override { return isBtnThrow_Showed; }

  /// ShowMenu with every other screen switched off (the form controls bind to).
  void ShowMenuOnly(std::string name) { ShowMenu(name, true); }
  void CloseMenuNamed(std::string name) { CloseMenu(name); }
  /// The panel of the first entry called `name`; nullptr when none.
  kb::SceneObject* GetPanel_by_Name(const std::string& name) const;
  void DisableAllScreens();
  /// This canvas was kept into a new scene: every screen off, the old scene's fades dropped and the
  /// overlay fading in, no pause or pop-up up, no restart pending, the enemy bar hidden.
  void ClearForNewScene();
  /// Sizes the strip for the active variant's fighters, then fills it with one button per fighter.
  void ResizeCharButton_Panel();
  void CharBTN_Create();
  /// Stops the audio source of the scene object named "Music", when there is one.
  void TurnOffMusic();

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  void onFirstFrame() override;
  void onDestroy() override;

 private:
  void tint(kb::SceneObject* button, std::size_t colour);
  /// The fighter's combat sets the action button's offer (ActionButton); the button follows it.
  void onActionButtonChanged(int status) { btnPickUp_Show(status); }
  bool m_duplicate = false;
};
