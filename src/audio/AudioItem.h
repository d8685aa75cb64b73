#pragma once
// AudioItem: one entry of a level's sound catalogue.

#include <string>
#include <vector>

#include "platform/core/FieldTypes.h"
#include "platform/core/TypeInfo.h"

struct AudioItem {
  KB_RECORD(AudioItem)

  /// The sound's name, the key of every lookup.
  std::string name;
  /// The item's own volume factor.
  float volume = 1.0f;
  /// Minimum game seconds between two positional plays of this item.
  float MinTimeBetweenCall = 0.0f;
  bool loop = false;
  /// Variants; one is picked at random per play, music takes the first.
  std::vector<kb::AssetPath> clip;
  /// Run-time: game time of the last positional play.
  float lastTimePlayed = 0.0f;
  /// Run-time: whether a positional play has happened yet, so that a sound asked for in a level's
  /// first moments is not held back by a play that never happened.
  bool playedOnce = false;
};
