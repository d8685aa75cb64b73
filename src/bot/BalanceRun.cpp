/*
 * Folds a trace of one JSON object per line into one run's outcome, time, health and blow counts
 * in a single pass. The fighter's label has to come from a unit event first; health and hit events
 * before it are passed over. Within a line the events are applied before the digest, so the digest
 * has the last word on health. After the loop, missing evidence makes the run Failed and a missing
 * end makes it Undecided.
 */
#include "bot/BalanceRun.h"

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace {
using Json = nlohmann::json;

int intOf(const Json& j, const char* key, int fallback) {
  auto it = j.find(key);
  return it != j.end() && it->is_number_integer() ? it->get<int>() : fallback;
}
std::string textOf(const Json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// "Thug#1=hit Hero#1=blocked": counts the fighter's entries.
void countBlows(const std::string& victims, const std::string& fighter, BalanceRun& run) {
  std::istringstream words(victims);
  std::string word;
  while (words >> word) {
    const auto eq = word.rfind('=');
    // The whole label must match, so "Hero#10=hit" does not count for "Hero#1".
    if (eq == std::string::npos || word.compare(0, eq, fighter) != 0 || eq != fighter.size()) continue;
    const std::string outcome = word.substr(eq + 1);
    if (outcome == "blocked")
      ++run.blowsBlocked;
    else if (outcome == "hit" || outcome == "knockdown" || outcome == "groundHit" || outcome == "fatal")
      ++run.blowsTaken;
  }
}
}  // namespace

const char* BalanceRun::outcomeName(Outcome o) {
  switch (o) {
    case Outcome::Won:
      return "won";
    case Outcome::Lost:
      return "lost";
    case Outcome::Undecided:
      return "undecided";
    case Outcome::Failed:
      break;
  }
  // Shared by Failed and any value outside the enum.
  return "failed";
}

bool BalanceRun::readTrace(std::istream& in) {
  outcome = Outcome::Failed;
  std::string scene, fighterLabel, line;
  std::set<std::string> seenUnits;
  bool decided = false, sawLevel = false;
  double lastTime = 0;
  hpStart = hpLeft = blowsTaken = blowsBlocked = 0;
  bool hpKnown = false;
  auto noteHp = [&](int hp) {
    if (!hpKnown) hpStart = hp;
    hpKnown = true;
    hpLeft = hp;
  };
  while (std::getline(in, line)) {
    // With exceptions off, a malformed line gives a discarded value, which is no object and is
    // skipped.
    Json frame = Json::parse(line, nullptr, false);
    if (!frame.is_object()) continue;
    const std::string lineScene = textOf(frame, "scene");
    // The first non-empty name fixes the scene; after that a line without one also ends the
    // reading, as it reads as empty.
    if (scene.empty()) scene = lineScene;
    if (lineScene != scene) break;  // the next level's scene: this run is over
    auto t = frame.find("time_ns");
    const double time = t != frame.end() && t->is_number() ? t->get<double>() / 1e9 : lastTime;
    lastTime = time;
    if (auto ev = frame.find("events"); ev != frame.end() && ev->is_array()) {
      for (const Json& e : *ev) {
        if (!e.is_array() || e.size() != 2 || !e[0].is_string()) continue;
        const std::string name = e[0].get<std::string>();
        const Json& v = e[1];
        if (name == "levelStart") {
          sawLevel = true;
        } else if (name == "unit" && v.is_object()) {
          // A unit's first event carries all its statuses; only an enemy's has a tactic.
          const std::string label = textOf(v, "unit");
          // Labels with a tactic are remembered too, so an enemy's later event that lacks one is
          // not taken for the fighter.
          if (fighterLabel.empty() && seenUnits.insert(label).second && !v.contains("tactic"))
            fighterLabel = label;
        } else if (name == "health" && v.is_object()) {
          if (!fighterLabel.empty() && textOf(v, "unit") == fighterLabel) {
            const int hp = intOf(v, "hp", 0);
            // The event gives health after the change: hp 80 with change -20 means a start of 100.
            if (!hpKnown) hpStart = hp - intOf(v, "change", 0);
            hpKnown = true;
            hpLeft = hp;
          }
        } else if (name == "hitCheck" && v.is_object()) {
          if (!fighterLabel.empty()) countBlows(textOf(v, "victims"), fighterLabel, *this);
        } else if (!decided && (name == "levelComplete" || name == "gameOver")) {
          // The first end event wins; later ones in the scene change neither outcome nor time.
          decided = true;
          outcome = name == "levelComplete" ? Outcome::Won : Outcome::Lost;
          seconds = time;
        }
      }
    }
    if (auto d = frame.find("digest"); d != frame.end() && d->is_object() && !fighterLabel.empty())
      if (auto units = d->find("units"); units != d->end() && units->is_array())
        for (const Json& u : *units)
          if (u.is_object() && textOf(u, "unit") == fighterLabel) noteHp(intOf(u, "hp", hpLeft));
  }
  // These checks come after the loop and override a win or loss already noted.
  if (!sawLevel) {
    problem = "the trace holds no level start";
    outcome = Outcome::Failed;
    return false;
  }
  if (fighterLabel.empty()) {
    problem = "the trace holds no fighter";
    outcome = Outcome::Failed;
    return false;
  }
  if (!decided) {
    outcome = Outcome::Undecided;
    seconds = lastTime;
  }
  // Overrides the last reading, which may predate the fatal blow.
  if (outcome == Outcome::Lost) hpLeft = 0;
  return true;
}
