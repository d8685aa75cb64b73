#pragma once
// RefList: the render system's registry of components of one kind, in registration order.

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Ref.h"

namespace kb {

/// Components registered once each, looked up by address so that adding and removing cost the same
/// whatever the count (a level spawns thousands of renderers; a linear scan made set-up quadratic).
/// Entries of destroyed components read absent until compact() drops them; a new component that lands
/// at a destroyed one's address is a new entry. The order is what a plain vector with swap-removal
/// would hold.
template <class T>
class RefList {
 public:
  /// Appends `c` unless it is already in the list.
  void add(T& c) {
    auto [it, fresh] = m_index.try_emplace(&c, m_items.size());
    if (!fresh) {
      if (m_items[it->second].get() == &c) return;
      it->second = m_items.size();  // the entry there belonged to a destroyed component
    }
    m_items.emplace_back(&c);
    m_keys.push_back(&c);
  }

  /// Takes `c` out, moving the last entry into its place; false when `c` was not in the list.
  bool remove(T& c) {
    auto it = m_index.find(&c);
    if (it == m_index.end()) return false;
    const size_t i = it->second;
    m_index.erase(it);
    if (m_items[i].get() != &c) return false;
    const size_t last = m_items.size() - 1;
    if (i != last) {
      m_items[i] = std::move(m_items[last]);
      m_keys[i] = m_keys[last];
      if (auto moved = m_index.find(m_keys[i]); moved != m_index.end() && moved->second == last)
        moved->second = i;
    }
    m_items.pop_back();
    m_keys.pop_back();
    return true;
  }

  /// Drops the entries of destroyed components, keeping the others' order.
  void compact() {
    // Every frame calls this; the index is touched only from the first destroyed entry on.
    size_t out = 0;
    while (out < m_items.size() && m_items[out].get()) ++out;
    for (size_t i = out; i < m_items.size(); ++i) {
      auto at = m_index.find(m_keys[i]);
      const bool mine = at != m_index.end() && at->second == i;
      if (!m_items[i].get()) {
        if (mine) m_index.erase(at);
        continue;
      }
      if (out != i) {
        m_items[out] = std::move(m_items[i]);
        m_keys[out] = m_keys[i];
        if (mine) at->second = out;
      }
      ++out;
    }
    m_items.resize(out);
    m_keys.resize(out);
  }

  auto begin() const { return m_items.begin(); }
  auto end() const { return m_items.end(); }
  size_t size() const { return m_items.size(); }
  bool empty() const { return m_items.empty(); }
  const Ref<T>& front() const { return m_items.front(); }

 private:
  std::vector<Ref<T>> m_items;
  std::vector<const T*> m_keys;  // the address each entry was added under (never dereferenced)
  std::unordered_map<const T*, size_t> m_index;
};

}  // namespace kb
