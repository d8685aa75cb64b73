/*
 * Builds the card from one frame's trace events at a time. The late step collects the blows aimed
 * at the fighter and the health lost, pairs them by order, appends them to `m_blows` and trims
 * that list to the newest few. `cardText` then formats the list, and the text is set only in
 * frames that added a blow.
 */
#include "ui/WhyYouFellCard.h"

#include <algorithm>

#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/ui/UiText.h"

KB_DEFINE_COMPONENT(WhyYouFellCard, "WhyYouFellCard")
void WhyYouFellCard::describe(kb::TypeBuilder<WhyYouFellCard>& t) {
  t.field("text", &WhyYouFellCard::text).field("blowsShown", &WhyYouFellCard::blowsShown);
}

namespace {

// Returns a pointer into the entry, or null when the name is absent; `textOf` and `intOf` turn
// null or another value type into an empty string or 0.
const kb::TraceValue* field(const kb::TraceEntry& e, std::string_view name) {
  for (const kb::TraceField& f : e.fields)
    if (f.name == name) return &f.value;
  return nullptr;
}

std::string textOf(const kb::TraceValue* v) {
  if (const auto* s = v ? std::get_if<std::string>(v) : nullptr) return *s;
  return {};
}

std::int64_t intOf(const kb::TraceValue* v) {
  if (const auto* i = v ? std::get_if<std::int64_t>(v) : nullptr) return *i;
  return 0;
}

}  // namespace

void WhyYouFellCard::onLateFrame() {
  kb::Trace& trace = world().trace();
  if (!trace.enabled() || trace.frameEntries().empty()) return;
  const kb::SceneObject* fighter = world().findWithTag("Player");
  if (!fighter) return;
  const std::string me = trace.label(fighter);
  // A blow's hit check and the health it took come in either order within the frame: pair them
  // in order; damage without a blow (a thrown enemy, a projectile) is listed on its own.
  std::vector<Blow> frame;
  std::vector<int> damages;
  for (const kb::TraceEntry& e : trace.frameEntries()) {
    if (!e.isEvent) continue;
    if (e.key == "hitCheck") {
      // "Hero#1=hit Thug#2=blocked": this blow's outcome for the fighter, if it is among the victims.
      const std::string victims = textOf(field(e, "victims"));
      const std::string tag = me + "=";
      for (std::size_t at = victims.find(tag); at != std::string::npos; at = victims.find(tag, at + 1)) {
        // Only a match at the start or after a space is a whole label: "Hero#1=" inside
        // "AntiHero#1=hit" is skipped.
        if (at != 0 && victims[at - 1] != ' ') continue;
        const std::size_t from = at + tag.size();
        // For the last victim `find` gives npos, and `substr` cuts the oversized count at the end
        // of the string.
        const std::string outcome = victims.substr(from, victims.find(' ', from) - from);
        if (outcome != "ignored")
          frame.push_back(Blow{textOf(field(e, "attacker")), textOf(field(e, "move")), outcome, 0});
        break;
      }
    } else if (e.key == "health" && textOf(field(e, "unit")) == me) {
      const std::int64_t change = intOf(field(e, "change"));
      if (change < 0) damages.push_back(static_cast<int>(-change));
    }
  }
  std::size_t next = 0;
  // A blocked blow uses up no damage: hit, blocked, hit with losses 5 and 7 become 5, 0 and 7.
  for (Blow& b : frame)
    if (b.outcome != "blocked" && next < damages.size()) b.damage = damages[next++];
  for (; next < damages.size(); ++next) frame.push_back(Blow{"?", "-", "hit", damages[next]});
  const bool changed = !frame.empty();
  for (Blow& b : frame) m_blows.push_back(std::move(b));
  const auto keep = static_cast<std::size_t>(std::clamp(blowsShown, 1, 20));
  // The size check keeps `end() - keep` inside the vector. The limit is clamped to 1 to 20, so
  // `blowsShown` 0 still keeps one blow.
  if (m_blows.size() > keep)
    m_blows.erase(m_blows.begin(), m_blows.end() - static_cast<std::ptrdiff_t>(keep));
  if (changed)
    if (kb::UiText* t = text.get()) t->setText(cardText());
}

std::string WhyYouFellCard::cardText() const {
  std::string out = "WHY YOU FELL";
  if (m_blows.empty()) return out + "\nNo blows taken.";
  // Walks backwards, so the newest blow is the first line under the title.
  for (auto it = m_blows.rbegin(); it != m_blows.rend(); ++it) {
    out +=
        "\n" + it->attacker + "  " + it->move + "  " + (it->outcome == "blocked" ? "BLOCKED" : it->outcome);
    out += it->damage > 0 ? "  -" + std::to_string(it->damage) : "  0";
  }
  return out;
}
