// The fighter catalogue: every fighter of the data is a whole fighter (template, body, look pieces,
// voices, pictures), and its ratings change how it plays in a real scene.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "audio/AudioPlayer.h"
#include "combat/GameLinks.h"
#include "combat/HealthSystem.h"
#include "game/FighterRatings.h"
#include "game/GlobalPlayerData.h"
#include "game/LevelData.h"
#include "platform/audio/AudioClip.h"
#include "platform/content/Content.h"
#include "platform/content/SceneLoader.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Image.h"
#include "platform/render/MeshRenderer.h"
#include "player/InputManager.h"
#include "player/PlayerCombat.h"
#include "player/PlayerLinks.h"
#include "player/PlayerMovement.h"
#include "player/SandboxRules.h"
#include "player/SandboxTarget.h"
#include "testing/HeadlessWorld.h"

using namespace kb;

namespace {

// Counts renderers over the whole subtree, t included, so a body built of nested pieces gives the
// sum of its parts. An object counts as one however many renderers it might hold.
int meshCount(Transform& t) {
  int n = t.object().getComponent<MeshRenderer>() ? 1 : 0;
  for (Transform* c : t.children()) n += meshCount(*c);
  return n;
}

// Depth-first search below t: each child is compared before its own subtree, and the first match
// wins. t itself is not compared, and null means the name is nowhere below it.
SceneObject* findNamed(Transform& t, const std::string& name) {
  for (Transform* c : t.children()) {
    if (c->object().name() == name) return &c->object();
    if (SceneObject* f = findNamed(*c, name)) return f;
  }
  return nullptr;
}

class FighterRoster : public test::HeadlessWorld {
 protected:
  FighterRoster() { clearStatics(); }
  ~FighterRoster() override {
    // The world goes first, so that anything its components still write to the statics while being
    // destroyed is wiped by the call that follows.
    world.reset();
    clearStatics();
  }
  // Statics outlive a World, so input, player links, player data and the sound hook are put back
  // before and after each test, and between the worlds of sandboxHero.
  static void clearStatics() {
    InputManager::clearStaticState();
    PlayerLinks::clear();
    GlobalPlayerData::reset();
    GameLinks::setSoundPlayer(nullptr);
    Input::instance().reset();
  }
  // The data belongs to the content of the current world, so it has to be asked for again once
  // world has been replaced.
  std::shared_ptr<LevelData> data() { return Content::of(w()).loadData<LevelData>("LevelData"); }
  // A failed ASSERT in a helper returns from the helper only: a rejected command marks the test as
  // failed, but the caller goes on.
  void key(const std::string& line) {
    std::string error;
    ASSERT_TRUE(queueScriptCommand("key " + line, &error)) << line << ": " << error;
  }

  /// A fresh Sandbox whose Hero has the given ratings in the data; returns the placed fighter.
  SceneObject* sandboxHero(int power, int speed, int jump) {
    // Same order as the destructor: old world, then statics, and only then the new world, which so
    // starts on cleared state.
    world.reset();
    clearStatics();
    world = std::make_unique<World>(WorldConfig{1, true});
    // Has to follow clearStatics, which sets the sound player to null. This one accepts every
    // sound and plays nothing.
    GameLinks::setSoundPlayer([](std::string_view, const Vec3*) {});
    auto d = data();
    if (!d) return nullptr;
    // The ratings are written before loadScene because a fighter is scaled at the moment it is
    // placed; a later change would not reach the Hero already in the scene.
    for (CharacterData& c : d->charData)
      if (c.name == "Hero") c.Power = power, c.Speed = speed, c.Jump = jump;
    if (!loadScene(w(), "Sandbox")) return nullptr;
    step(2);
    if (SceneObject* s = w().findObject("Sparring"))
      s->getComponent<SandboxTarget>()->attackEvery = 0.0f;  // strikes only when asked
    step(12);                                                // settle on the ground
    return w().findWithTag("Player");
  }
};

// Takes the fighters one at a time through the same world. The sound catalogue and the voice
// owners are kept across the loop, because voices are compared between fighters.
TEST_F(FighterRoster, EveryFighterIsWholeWearsItsLookSpeaksAndHasItsPictures) {
  auto d = data();
  ASSERT_TRUE(d);
  ASSERT_EQ(d->charData.size(), 6u);
  spawnWith<SandboxRules>("Rules").deadGroundLayer = "";
  SceneObject* audio = Content::of(w()).instantiate("AudioPlayer");
  ASSERT_NE(audio, nullptr);
  std::map<std::string, const AudioItem*> sounds;
  // The map points into AudioList, so the audio object has to stay alive for the whole loop. With
  // a repeated name, emplace keeps the first item.
  for (const AudioItem& i : audio->getComponent<AudioPlayer>()->AudioList) sounds.emplace(i.name, &i);
  std::map<std::string, std::string> voiceOwner;
  for (const CharacterData& c : d->charData) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.Prefab.get(), nullptr) << "the template loads";
    SceneObject* f = w().clone(*c.Prefab.get());
    ASSERT_NE(f, nullptr);
    step(2);  // the look pieces attach on the first frame
    auto* movement = f->getComponent<PlayerMovement>();
    auto* combat = f->getComponent<PlayerCombat>();
    ASSERT_TRUE(movement && combat && f->getComponent<HealthSystem>() && f->getComponent<FighterRatings>());
    EXPECT_EQ(f->tag(), "Player");
    SceneObject* model = f->findChild("Model");
    ASSERT_NE(model, nullptr);
    EXPECT_GE(meshCount(model->transform()), 15) << "a segmented body";
    // The ratings test below reads PunchCombo.back(), which needs a list that is not empty.
    EXPECT_GE(combat->PunchCombo.size(), 2u);
    EXPECT_GE(combat->KickCombo.size(), 1u);
    for (const char* point : {"HeadPoint", "BackPoint"}) {
      SceneObject* p = findNamed(model->transform(), point);
      ASSERT_NE(p, nullptr) << point;
      // Exactly one child is wanted: none means the look piece did not attach, two that it
      // attached twice.
      ASSERT_EQ(p->transform().children().size(), 1u) << point << " wears one piece";
      EXPECT_GE(meshCount(*p->transform().children()[0]), 1) << point;
    }
    // Voices: five calls, each a catalogue sound whose clip loads, heard from this fighter only.
    const std::string voices[] = {movement->jumpUpVoice, movement->jumpLandVoice, combat->hitVoiceSFX,
                                  combat->knockdownVoiceSFX, combat->DeathVoiceSFX};
    for (const std::string& v : voices) {
      auto it = sounds.find(v);
      ASSERT_NE(it, sounds.end()) << v;
      ASSERT_FALSE(it->second->clip.empty()) << v;
      // Only the first clip of a sound is loaded here; its path is relative to the content root.
      EXPECT_NE(AudioClip::load((Content::of(w()).root() / it->second->clip[0].path).string()), nullptr) << v;
      // emplace leaves an existing entry alone and returns it with fresh false. A fighter may
      // therefore use one voice for several calls, but if Rika names a voice already entered for
      // Hero, the owner differs and the check fails.
      const auto [owner, fresh] = voiceOwner.emplace(v, c.name);
      EXPECT_TRUE(fresh || owner->second == c.name) << v << " is also " << owner->second << "'s voice";
    }
    const Image pic = Image::loadFile((Content::of(w()).root() / c.Pic.path).string());
    const Image icon = Image::loadFile((Content::of(w()).root() / c.Icon.path).string());
    EXPECT_EQ(pic.width, 256);
    EXPECT_EQ(pic.height, 512);
    EXPECT_EQ(icon.width, 256);
    EXPECT_EQ(icon.height, 256);
    // Removed at once, so the next fighter is cloned into a world without this one.
    w().destroyNow(*f);
  }
  // Covers the whole loop: a warning from any template, look piece or clip fails the test here.
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 0) << logs.text();
}

// No frame is stepped between cloning and checking, so the scaling must be complete when clone
// returns.
TEST_F(FighterRoster, EachFightersRatingsScaleItsAuthoredValuesWhenPlaced) {
  auto d = data();
  ASSERT_TRUE(d);
  for (const CharacterData& c : d->charData) {
    SCOPED_TRACE(c.name);
    // The base values come from the template, since those of the clone are already scaled.
    const auto* authoredMove = c.Prefab->getComponent<PlayerMovement>();
    const auto* authoredCombat = c.Prefab->getComponent<PlayerCombat>();
    ASSERT_TRUE(authoredMove && authoredCombat);
    SceneObject* f = w().clone(*c.Prefab.get());
    ASSERT_NE(f, nullptr);
    auto* r = f->getComponent<FighterRatings>();
    EXPECT_TRUE(r->applied);
    // The expected speed uses the component's own factor(), so this checks that the factor is
    // applied once to the authored value, not which curve factor() follows.
    EXPECT_NEAR(f->getComponent<PlayerMovement>()->walkSpeed,
                authoredMove->walkSpeed * r->factor(c.Speed, r->speedPerPoint), 1e-4f);
    EXPECT_NEAR(f->getComponent<PlayerMovement>()->JumpForce,
                authoredMove->JumpForce * r->factor(c.Jump, r->jumpPerPoint), 1e-4f);
    // Damage is a whole number: scaled, rounded to the nearest and kept at 1 or more. With example
    // factors, 4 * 1.2 = 4.8 gives 5, and 1 * 0.4 = 0.4 rounds to 0 and is raised to 1.
    const int authored = authoredCombat->PunchCombo.back().damage;
    EXPECT_EQ(f->getComponent<PlayerCombat>()->PunchCombo.back().damage,
              std::max(1, static_cast<int>(std::lround(authored * r->factor(c.Power, r->powerPerPoint)))));
    // A copy of a placed fighter is not scaled a second time.
    SceneObject* again = w().clone(*f);
    EXPECT_FLOAT_EQ(again->getComponent<PlayerMovement>()->walkSpeed,
                    f->getComponent<PlayerMovement>()->walkSpeed);
    w().destroyNow(*again);
    w().destroyNow(*f);
  }
  // A rating outside 0..10 is one line and the nearest end of the scale.
  SceneObject* hero = w().clone(*d->charData[0].Prefab.get());
  auto* r = hero->getComponent<FighterRatings>();
  // Placing the fighter has already applied its ratings, so the flag is cleared and the speed put
  // back to a known base before Apply is called by hand.
  r->applied = false;
  hero->getComponent<PlayerMovement>()->walkSpeed = 3.0f;
  logs.clear();
  // The second argument is the speed: 40 is held to 10, so the walk speed below is 3 times
  // factor(10). The two 6s are in range and add no warning.
  r->Apply(6, 40, 6);
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 1) << logs.text();
  EXPECT_NEAR(hero->getComponent<PlayerMovement>()->walkSpeed, 3.0f * r->factor(10, r->speedPerPoint), 1e-4f);
}

// Each rating gets a new world, and the walk, the jump and the punch are measured on the same Hero
// in that order. The results are compared only after all three worlds have run.
TEST_F(FighterRoster, InTheSandboxAHigherSpeedWalksFartherJumpRisesHigherAndPowerHitsHarder) {
  struct Measured {
    float walked = 0;  // metres in half a second of holding a direction
    float peak = 0;    // highest the feet rise in a jump
    int damage = 0;    // the first punch's damage on the dummy
  };
  std::map<int, Measured> byRating;
  for (int rating : {3, 6, 9}) {
    SCOPED_TRACE(rating);
    SceneObject* hero = sandboxHero(rating, rating, rating);
    ASSERT_NE(hero, nullptr) << logs.text();
    Measured m;
    // Walk: half a second to screen-left (world +x), along the open street (the camera's view ends
    // about 2.4 m further).
    const float x0 = hero->transform().position().x;
    key("down left");
    simulate(0.5);
    key("up left");
    // Lets the fighter come to rest; what it still covers after the key is released counts as
    // walked.
    step(20);
    m.walked = hero->transform().position().x - x0;
    // Jump: the highest point of the feet above where they stood.
    const float y0 = hero->transform().position().y;
    key("down space");
    // The key stays down for two frames before its release, so the press is there for a frame to
    // read.
    step(2);
    key("up space");
    // The height is sampled after every step and the largest kept, so the frame of the peak need
    // not be known.
    for (int i = 0; i < 150; ++i) {
      step();
      m.peak = std::max(m.peak, hero->transform().position().y - y0);
    }
    // Punch: the dummy stands at x = -2; face it from 0.9 m away and punch once.
    SceneObject* dummy = w().findObject("Dummy");
    ASSERT_NE(dummy, nullptr);
    auto* target = dummy->getComponent<SandboxTarget>();
    // With the dummy at x = -2 the hero lands at x = -1.1. Screen-left is +x, so Right points to
    // -x, towards the dummy.
    hero->transform().setPosition(dummy->transform().position() + Vec3(0.9f, 0, 0));
    hero->getComponent<PlayerMovement>()->SetDirection(DIRECTION::Right);
    // Combat keeps a direction of its own beside that of the movement, so both are set and the
    // body is turned as well.
    hero->getComponent<PlayerCombat>()->currentDirection = DIRECTION::Right;
    hero->getComponent<PlayerCombat>()->TurnToDir(DIRECTION::Right);
    // Speed left over from the walk or the jump would carry the hero away from the 0.9 m set
    // above.
    hero->getComponent<RigidBody>()->setVelocity(Vec3(0.0f));
    step(10);
    InputManager::CombatInputEvent(INPUTACTION::PUNCH);
    // Stops at the first hit, so damageTaken is that of a single punch; after 60 steps without one
    // the assertion below fails.
    for (int i = 0; i < 60 && target->hitsTaken == 0; ++i) step();
    ASSERT_EQ(target->hitsTaken, 1) << logs.text();
    m.damage = target->damageTaken;
    byRating[rating] = m;
  }
  // 3 m/s for 0.5 s is 1.5 m; the tolerance leaves room for starting and stopping.
  EXPECT_NEAR(byRating[6].walked, 1.5f, 0.15f) << "the neutral rating walks the authored 3 m/s";
  // Each step in rating must bring over 15 percent: if rating 6 walks 1.5 m, rating 9 has to pass
  // 1.725 m.
  EXPECT_GT(byRating[9].walked, byRating[6].walked * 1.15f);
  EXPECT_GT(byRating[6].walked, byRating[3].walked * 1.15f);
  EXPECT_GT(byRating[9].peak, byRating[6].peak * 1.15f);
  EXPECT_GT(byRating[6].peak, byRating[3].peak * 1.15f);
  // Damage is rounded to whole numbers, so only a strict increase is asked for, not a percentage.
  EXPECT_GT(byRating[9].damage, byRating[6].damage);
  EXPECT_GT(byRating[6].damage, byRating[3].damage);
  for (const auto& [rating, m] : byRating)
    std::printf("rating %d: walked %.2f m in 0.5 s, jumped %.2f m, punch %d\n", rating, m.walked, m.peak,
                m.damage);
}

}  // namespace
