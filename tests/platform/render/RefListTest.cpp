// The render registry keeps exactly the order a plain vector with swap-removal keeps, including
// destroyed entries and new components that land at a destroyed one's address.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/render/RefList.h"

namespace kb {
namespace {

struct Item {
  AnchorPtr a = std::make_shared<Anchor>();
  AnchorPtr anchor() const { return a; }
  // Destroyed, and a new component made at the same address.
  void reborn() {
    a->alive = false;
    a = std::make_shared<Anchor>();
  }
};

// The linear registry the list replaced, as the reference.
struct Plain {
  std::vector<Ref<Item>> v;
  void add(Item& c) {
    for (const Ref<Item>& r : v)
      if (r.get() == &c) return;
    v.emplace_back(&c);
  }
  bool remove(Item& c) {
    for (size_t i = 0; i < v.size(); ++i) {
      if (v[i].get() == &c) {
        v[i] = std::move(v.back());
        v.pop_back();
        return true;
      }
    }
    return false;
  }
  void compact() {
    std::erase_if(v, [](const Ref<Item>& r) { return !r.get(); });
  }
};

std::vector<const Item*> contents(const auto& list) {
  std::vector<const Item*> out;
  for (const Ref<Item>& r : list) out.push_back(r.get());
  return out;
}

TEST(RefList, MatchesTheLinearRegistryThroughAddsRemovesDeathsAndReusedAddresses) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::array<Item, 12> pool;
    RefList<Item> list;
    Plain plain;
    std::mt19937 rng(seed);
    for (int step = 0; step < 400; ++step) {
      Item& it = pool[rng() % pool.size()];
      switch (rng() % 8) {
        case 0:
        case 1:
        case 2:
          list.add(it);
          plain.add(it);
          break;
        case 3:
        case 4:
          ASSERT_EQ(list.remove(it), plain.remove(it)) << "seed " << seed << " step " << step;
          break;
        case 5:
          it.reborn();
          break;
        default:
          list.compact();
          plain.compact();
          break;
      }
      ASSERT_EQ(contents(list), contents(plain.v)) << "seed " << seed << " step " << step;
    }
  }
}

TEST(RefList, ANewComponentAtADestroyedOnesAddressIsANewEntry) {
  Item a, b;
  RefList<Item> list;
  list.add(a);
  list.add(b);
  list.add(a);  // once only
  EXPECT_EQ(list.size(), 2u);
  a.reborn();
  EXPECT_FALSE(list.remove(a)) << "the destroyed entry is not the new component";
  list.add(a);
  EXPECT_EQ(contents(list), (std::vector<const Item*>{nullptr, &b, &a}));
  list.compact();
  EXPECT_EQ(contents(list), (std::vector<const Item*>{&b, &a}));
  EXPECT_TRUE(list.remove(a));
  EXPECT_TRUE(list.remove(b));
  EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace kb
