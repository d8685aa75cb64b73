#pragma once
// A fixed-seed run of the Arena scene, shared by the determinism test and the enemy benchmark: loads
// the Arena, optionally replaces its enemies by N in a grid on a street grown to hold them, and hashes
// the fight.

#include <cstdint>
#include <memory>

namespace kb {
class World;
}

struct ArenaRun {
  /// Loads the Arena into a new headless world seeded with `seed`. `gridEnemies` > 0 replaces the five
  /// placed enemies by that many (kinds in turn) on a 1.5 m grid around the fighter, on the Arena's street
  /// and walls grown to about four times as long as deep to hold them.
  ArenaRun(std::uint64_t seed, int gridEnemies = 0);
  ~ArenaRun();

  void step(int frames);
  /// FNV-1a over every enemy's and the fighter's position (mm), state and health, in creation order.
  std::uint64_t checksum() const;
  int livingEnemies() const;

  std::unique_ptr<kb::World> world;
  /// The street's size in metres along x and z (the Arena's own until `gridEnemies` grows it).
  float streetLength = 40.0f, streetDepth = 10.0f;
  static constexpr float kSpacing = 1.5f;
};
