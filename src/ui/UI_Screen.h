#pragma once
// One entry of the screen manager's table: a screen's name and the panel switched on and off.

#include <string>

#include "platform/core/Ref.h"
#include "platform/core/TypeInfo.h"

namespace kb {
class SceneObject;
}

struct UI_Screen {
  KB_RECORD(UI_Screen)
  /// The screen's name, the key of every lookup.
  std::string UI_Name;
  /// The panel; an entry without one is reported when the screens are switched off.
  kb::Ref<kb::SceneObject> UI_Gameobject;
};
