#pragma once
// Static multicast events: receivers are called in subscription order; (un)subscribing while the event
// is being raised is safe (new receivers wait for the next raise, removed ones are skipped at once).

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/core/Ref.h"

namespace kb {

using SubscriptionId = std::uint64_t;

template <class... Args>
class Event {
 public:
  /// Adds a free receiver; keep the id to remove it.
  SubscriptionId subscribe(std::function<void(Args...)> fn) {
    Slot s;
    s.id = ++m_nextId;
    s.fn = std::make_shared<const Fn>(std::move(fn));
    m_slots.push_back(std::move(s));
    return m_slots.back().id;
  }

  /// Adds `obj->method` as a receiver. When `obj` has an `anchor()` (scene objects and components), the
  /// receiver is skipped and dropped once `obj` is destroyed. The same pair may be added twice.
  template <class T, class M>
  SubscriptionId subscribe(T* obj, M method) {
    Slot s;
    s.id = ++m_nextId;
    s.obj = obj;
    s.key = keyOf(method);
    if constexpr (requires { obj->anchor(); }) s.owner = obj->anchor();
    s.fn = std::make_shared<const Fn>([obj, method](Args... a) { (obj->*method)(a...); });
    m_slots.push_back(std::move(s));
    return m_slots.back().id;
  }

  /// Removes the most recent subscription of `obj->method` (no-op when absent).
  template <class T, class M>
  void unsubscribe(T* obj, M method) {
    auto key = keyOf(method);
    for (auto it = m_slots.rbegin(); it != m_slots.rend(); ++it) {
      if (!it->removed && it->obj == obj && it->key == key) {
        remove(*it);
        return;
      }
    }
  }

  void unsubscribe(SubscriptionId id) {
    for (auto& s : m_slots)
      if (s.id == id && !s.removed) {
        remove(s);
        return;
      }
  }

  /// Removes every receiver bound to `obj`.
  void unsubscribeAll(const void* obj) {
    for (auto& s : m_slots)
      if (s.obj == obj && !s.removed) remove(s);
  }

  /// Calls every receiver subscribed before this call, in subscription order.
  void raise(Args... args) {
    const std::size_t n = m_slots.size();
    ++m_depth;
    for (std::size_t i = 0; i < n; ++i) {
      // Index, not reference: a receiver may subscribe and grow the vector.
      if (m_slots[i].removed) continue;
      if (m_slots[i].owner && !m_slots[i].owner->alive) {
        remove(m_slots[i]);
        continue;
      }
      // Held, not borrowed: a receiver that subscribes may move the slots. Sharing the callable keeps
      // the raise free of allocations.
      std::shared_ptr<const Fn> fn = m_slots[i].fn;
      (*fn)(args...);
    }
    --m_depth;
    compact();
  }
  void operator()(Args... args) { raise(args...); }

  /// True when at least one live receiver is subscribed.
  bool hasReceivers() const {
    for (const auto& s : m_slots)
      if (!s.removed && (!s.owner || s.owner->alive)) return true;
    return false;
  }
  std::size_t receiverCount() const {
    std::size_t n = 0;
    for (const auto& s : m_slots)
      if (!s.removed && (!s.owner || s.owner->alive)) ++n;
    return n;
  }
  void clear() {
    for (auto& s : m_slots) s.removed = true;
    m_dirty = true;
    compact();
  }

 private:
  using Key = std::array<unsigned char, 16>;
  using Fn = std::function<void(Args...)>;
  struct Slot {
    SubscriptionId id = 0;
    const void* obj = nullptr;
    Key key{};
    AnchorPtr owner;
    std::shared_ptr<const Fn> fn;
    bool removed = false;
  };

  template <class M>
  static Key keyOf(M method) {
    static_assert(sizeof(M) <= sizeof(Key), "member pointer too large");
    Key k{};
    std::memcpy(k.data(), &method, sizeof(M));
    return k;
  }
  void remove(Slot& s) {
    s.removed = true;
    m_dirty = true;
    if (m_depth == 0) compact();
  }
  void compact() {
    if (m_depth != 0 || !m_dirty) return;
    std::erase_if(m_slots, [](const Slot& s) { return s.removed; });
    m_dirty = false;
  }

  std::vector<Slot> m_slots;
  SubscriptionId m_nextId = 0;
  int m_depth = 0;
  bool m_dirty = false;
};

}  // namespace kb
