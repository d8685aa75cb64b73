#pragma once
// WhyYouFellCard: the "why you fell" card of the game-over screen. It keeps the last blows the fighter
// took, read from the same events the trace has (each `hitCheck` naming the fighter as a victim, and
// the fighter's `health` changes of that frame): attacker, move, blocked or not, damage. The card's
// text is kept up to date while the screen is hidden, so it is ready when the screen shows. The events
// exist while a trace is kept: the executable keeps one in every run (without a file, only events
// and digests).

#include <cstddef>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace kb {
class UiText;
}

class WhyYouFellCard : public kb::Behaviour {
  KB_COMPONENT(WhyYouFellCard, kb::Behaviour)
 public:
  kb::Ref<kb::UiText> text;
  /// Blows the card lists, the newest last.
  int blowsShown = 5;

  struct Blow {
    std::string attacker;  ///< trace label ("Thug#2"); "?" when the damage named no attacker
    std::string move;      ///< the attack's trigger
    std::string outcome;   ///< hit, blocked, knockdown, groundHit, fatal
    int damage = 0;        ///< health lost (0 when blocked)
  };
  const std::vector<Blow>& blows() const { return m_blows; }
  /// The card's text for the blows kept.
  std::string cardText() const;

  void onLateFrame() override;

 private:
  std::vector<Blow> m_blows;
};
