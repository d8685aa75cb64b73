#pragma once
// FighterRatings: a fighter's Power, Speed and Jump ratings from the fighter catalogue (LevelData's
// charData, the entry whose template has this object's name) put into play when the fighter is created.
// Each rating scales the values its template authored, around a neutral rating that leaves them as they
// are: Speed the walking speeds (sideways, in depth, and the air steering limit), Jump the take-off
// speed, Power the damage of the fighter's own moves (punches, kicks, jump kick, ground blows, throw;
// weapons keep theirs). The shop shows the same ratings, so what it promises is what the fighter does.

#include "platform/core/Behaviour.h"

struct CharacterData;

class FighterRatings : public kb::Behaviour {
  KB_COMPONENT(FighterRatings, kb::Behaviour)
 public:
  /// The rating that keeps the authored values; ratings are 0 to 10 (the shop shows rating / 10).
  int neutralRating = 6;
  /// Fraction of the authored value gained or lost per rating point away from neutral.
  float speedPerPoint = 0.07f;
  float jumpPerPoint = 0.05f;
  float powerPerPoint = 0.08f;
  /// Set once the ratings are in play, so a copy of a rated fighter is not scaled twice.
  bool applied = false;

  void onCreate() override;

  /// Scales this fighter's movement and moves by the three ratings (each clamped to 0..10, one log
  /// line when one is outside). Does nothing when already applied.
  void Apply(int power, int speed, int jump);

  /// The factor a rating gives with `perPoint` (1 at the neutral rating).
  float factor(int rating, float perPoint) const;
};
