/*
 * Finds a carrier by casting each live component, because Carrier itself is not a component type.
 */
#include "combat/Carrier.h"

#include "platform/core/SceneObject.h"

Carrier* findCarrier(kb::SceneObject& object) {
  for (auto& c : object.components())
    if (!c->isDestroyed())
      if (auto* carrier = dynamic_cast<Carrier*>(c.get())) return carrier;
  return nullptr;
}
