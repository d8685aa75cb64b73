#pragma once
// The player's choice of fighter, carried across scene loads for the whole process (never stored).

#include <string>

#include "platform/core/FieldTypes.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeInfo.h"

namespace kb {
class SceneObject;
}

class GlobalPlayerData {
 public:
  /// The chosen fighter's template (set by the character selection); absent: none chosen yet.
  static inline kb::Ref<kb::SceneObject> Player1Prefab;
  /// The chosen fighter's portrait picture (the shop button's Icon, shown as a 256 x 256 sprite).
  static inline kb::AssetPath PlayerHUDPortrait;
  /// The chosen fighter's NameOnGame, or its name when that is empty.
  static inline std::string PlayerName;

  /// Forgets the choice (a fresh process; tests).
  static void reset();
};
