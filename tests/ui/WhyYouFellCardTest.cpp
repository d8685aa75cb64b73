// The "why you fell" card of the game-over screen: the blows the fighter took, from the trace's
// events, paired with the health each took, newest first, the last few only.

#include <gtest/gtest.h>

#include "game/GLOBAL_VALUE.h"
#include "game/LevelFixture.h"
#include "platform/ui/UiText.h"
#include "ui/UIManager.h"
#include "ui/WhyYouFellCard.h"

using namespace kb;

namespace {

using WhyYouFell = test::LevelFixture;

TEST_F(WhyYouFell, PairsEachBlowWithItsDamageInEitherOrderAndKeepsTheLastFew) {
  SceneObject& hero = w().createObject("Hero");
  hero.setTag("Player");
  SceneObject& card = w().createObject("Card");
  auto* why = card.addComponent<WhyYouFellCard>();
  why->blowsShown = 3;
  run(1);
  Trace& t = w().trace();
  const std::string me = t.label(&hero);
  const auto hit = [&](const char* attacker, const char* move, const std::string& victims) {
    t.event("hitCheck",
            {{"attacker", std::string(attacker)}, {"move", std::string(move)}, {"victims", victims}});
  };
  const auto hurt = [&](std::int64_t change) {
    t.event("health", {{"unit", me}, {"hp", std::int64_t(50)}, {"change", change}});
  };
  // Frame 1: the damage comes before its hit check; another enemy's victim list is ignored.
  hurt(-4);
  hit("Thug#1", "Punch1", "Barrel#1=hit " + me + "=hit");
  hit("Thug#3", "Kick1", "Thug#2=hit");
  run(1);
  ASSERT_EQ(why->blows().size(), 1u);
  EXPECT_EQ(why->blows()[0].attacker, "Thug#1");
  EXPECT_EQ(why->blows()[0].move, "Punch1");
  EXPECT_EQ(why->blows()[0].damage, 4);
  // Frame 2: a blocked blow takes nothing; damage with no blow (a thrown enemy) stands alone; a
  // health gain is no blow; an ignored blow is no blow.
  hit("Boss#1", "Attack2", me + "=blocked");
  hit("Thug#2", "Attack1", me + "=ignored");
  hurt(-7);
  hurt(+10);
  run(1);
  ASSERT_EQ(why->blows().size(), 3u);
  EXPECT_EQ(why->blows()[1].outcome, "blocked");
  EXPECT_EQ(why->blows()[1].damage, 0);
  EXPECT_EQ(why->blows()[2].attacker, "?");
  EXPECT_EQ(why->blows()[2].damage, 7);
  // Frame 3: the fatal blow; only the last three are kept, and the card lists them newest first.
  hit("Thug#1", "Attack3", me + "=fatal");
  hurt(-9);
  run(1);
  ASSERT_EQ(why->blows().size(), 3u);
  EXPECT_EQ(why->blows()[0].attacker, "Boss#1");
  EXPECT_EQ(why->cardText(),
            "WHY YOU FELL\nThug#1  Attack3  fatal  -9\n?  -  hit  -7\nBoss#1  Attack2  BLOCKED  0");
}

// In a shipped level, a fighter left standing is beaten down: the game-over screen's card names the
// enemies and moves that did it, the last one fatal.
TEST_F(WhyYouFell, TheGameOverCardOfAShippedLevelNamesTheBlowsTaken) {
  GLOBAL_VALUE::currentLevel(1);
  ASSERT_TRUE(loadScene(w(), "Level1"));
  for (int s = 0; s < 400 && eventCount("gameOver") == 0; ++s) runSeconds(1);
  ASSERT_EQ(eventCount("gameOver"), 1);
  UIManager& ui = *UIManager::instance.get();
  SceneObject* card = ui.GetPanel_by_Name("GameOver")->findChild("WhyYouFell");
  ASSERT_NE(card, nullptr);
  const std::string text = card->getComponent<UiText>()->text;
  EXPECT_EQ(text.rfind("WHY YOU FELL\n", 0), 0u) << text;
  const std::size_t first = text.find('\n') + 1;
  const std::string newest = text.substr(first, text.find('\n', first) - first);
  EXPECT_NE(newest.find("  fatal  -"), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5) << text;
}

}  // namespace
