#pragma once
// Every name the game code reaches something by as a string: operations called by name, named
// messages, scheduled calls, component types looked up by name and fields read by name on another
// subsystem's behaviour. NameResolutionTest checks each row against the reflection after loading every
// shipped scene and template, and scans src/ so that a string name used in code but missing here fails
// too. A renamed operation, a subsystem that was never wired or a typo becomes a failing test.
//
// Adding a name: add one row below, next to its neighbours of the same owner.
//   {Kind, "OwnerType", "name", argument, "where the code uses it"}
// - Type: `owner` is the type looked up (`name` repeats it).
// - Operation / ScheduledCall / Message: `owner` is a type that must describe the operation `name`
//   (for a message: one row per receiver the game relies on). `arg` is the argument the caller passes.
// - Field: `owner` is the type whose described field `name` is read or written.
// A row whose owning subsystem is not in the game yet is marked `Awaiting`: the test then requires the
// owner type to be absent, so the engineer who adds the type is told to turn the row on (and the
// names are checked from then on).

#include <array>

#include "platform/core/TypeInfo.h"

namespace kb::test {

enum class NameKind { Type, Operation, ScheduledCall, Message, Field };
enum class NameStatus { Present, Awaiting };

struct NameRow {
  NameKind kind;
  const char* owner;
  const char* name;
  ArgKind arg;
  const char* usedBy;
  NameStatus status = NameStatus::Present;
};

/// Messages that a component sends to its own object: every object carrying `sender` in a shipped
/// scene or template must carry a receiver of `message`.
struct SenderRow {
  const char* sender;
  const char* message;
};

using K = NameKind;
using A = ArgKind;
constexpr NameStatus kAwaiting = NameStatus::Awaiting;

// clang-format off
inline constexpr std::array kNameTable = {
  // The animation bridge forwards animation events to the unit's combat behaviour.
  NameRow{K::Type,      "PlayerCombat",   "PlayerCombat",   A::None,  "UnitAnimator::forward, ::SpawnProjectile; ArenaScenarioTest"},
  NameRow{K::Type,      "EnemyAI",        "EnemyAI",        A::None,  "UnitAnimator::forward"},
  NameRow{K::Operation, "PlayerCombat",   "Ready",          A::None,  "UnitAnimator::Ready"},
  NameRow{K::Operation, "PlayerCombat",   "CheckForHit",    A::None,  "UnitAnimator::Check4Hit"},
  NameRow{K::Operation, "PlayerCombat",   "Check4PickUp",   A::None,  "UnitAnimator::Check4PickUp"},
  NameRow{K::Operation, "PlayerCombat",   "Check4Throw",    A::None,  "UnitAnimator::Check4Throw"},
  NameRow{K::Operation, "EnemyAI",        "ReadyEvent",     A::None,  "UnitAnimator::Ready (enemy)"},
  NameRow{K::Operation, "EnemyAI",        "CheckForHit",    A::None,  "UnitAnimator::Check4Hit (enemy)"},
  NameRow{K::Type,      "ProjectileSpawnPos", "ProjectileSpawnPos", A::None, "UnitAnimator::SpawnProjectile"},

  // Named messages and their receivers.
  NameRow{K::Message,   "PlayerCombat",   "Death",          A::None,  "HealthSystem::SubstractHealth"},
  NameRow{K::Message,   "PlayerMovement", "Death",          A::None,  "HealthSystem::SubstractHealth"},
  NameRow{K::Message,   "EnemyAI",        "Death",          A::None,  "HealthSystem::SubstractHealth"},
  NameRow{K::Message,   "UnitAnimator",   "Ready",          A::None,  "StateMachineFunctions::OnStateExit"},
  NameRow{K::Message,   "WeaponPickup",   "OnPickup",       A::Object, "PlayerCombat::pickupItem"},

  // Scheduled calls by name go here; the game's own are typed (schedule<&T::op>, checked when compiled).

  // The enemies read the fighter's movement.
  NameRow{K::Type,      "PlayerMovement", "PlayerMovement", A::None,  "EnemyActions::ATTACK"},
  NameRow{K::Field,     "PlayerMovement", "jumpInProgress", A::None,  "EnemyActions::ATTACK"},

  // The sound manager sees a running level by its game manager (which depends on the sound manager).
  NameRow{K::Type,      "GameManager",     "GameManager",           A::None, "SoundManager::onFirstFrame"},
  // The hint hand, reached by name from the wave system (the hint lives in the interface).
  NameRow{K::Type,      "HandPointer",     "HandPointer",           A::None, "EnemyWaveSystem (the hint)"},
  NameRow{K::Operation, "HandPointer",     "ActivateHandPointer",   A::None, "EnemyWaveSystem::UpdateAreaColliders"},
  NameRow{K::Operation, "HandPointer",     "DeActivateHandPointer", A::None, "EnemyWaveSystem::StartNewWave"},
  // The screen manager asks each fighter button it clones to fill itself in from its index.
  NameRow{K::Type,      "AdsManager",      "AdsManager",            A::None, "GameManager::Check_Function_Needed"},

  // The reward of a finished video that belongs to the shop (the wallet's is a direct call).
  NameRow{K::Type,      "UICharSelectionPortrait", "UICharSelectionPortrait", A::None, "AdsManager::GrantReward"},
  NameRow{K::Operation, "UICharSelectionPortrait", "Unclock_me",   A::None, "AdsManager::GrantReward"},
};

inline constexpr std::array kSenderTable = {
  SenderRow{"HealthSystem", "Death"},
  SenderRow{"StateMachineFunctions", "Ready"},
};
// clang-format on

}  // namespace kb::test
