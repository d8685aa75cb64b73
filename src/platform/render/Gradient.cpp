/*
 * Samples a colour over time from two independent key lists. Setting keys drops the unusable ones
 * and sorts the rest, and evaluate relies on that order for its binary search. Colour and alpha
 * are located separately, so their keys need not match in time or number.
 */
#include "platform/render/Gradient.h"

#include <algorithm>
#include <cmath>

namespace kb {

namespace {

// Index of the segment [i, i+1] holding t, with the blend factor inside it; keys sorted by time.
template <class Key>
void locate(const std::vector<Key>& keys, float t, size_t& i, float& f) {
  if (t <= keys.front().time) {
    i = 0;
    f = 0;
    return;
  }
  if (t >= keys.back().time) {
    i = keys.size() - 1;
    f = 0;
    return;
  }
  // Finds the first key later than t. The returns above rule out both ends, so i and i + 1 are
  // valid here. With keys at 0, 0.5 and 1, t = 0.75 finds index 2, giving i = 1 and f = 0.5.
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
  i = size_t(it - keys.begin()) - 1;
  float dt = keys[i + 1].time - keys[i].time;
  f = dt > 0 ? (t - keys[i].time) / dt : 1.0f;
}

template <class Key>
void sortKeys(std::vector<Key>& keys) {
  // A NaN time would break the ordering that sorting needs. The stable sort keeps keys of equal
  // time in the order given, so such a pair makes a hard step.
  std::erase_if(keys, [](const Key& k) { return !std::isfinite(k.time); });
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

}  // namespace

Gradient::Gradient(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas,
                   GradientMode mode)
    : m_mode(mode) {
  setKeys(std::move(colors), std::move(alphas));
}

Gradient Gradient::between(Color from, Color to) {
  return Gradient({{0, from}, {1, to}}, {{0, from.a}, {1, to.a}});
}

Gradient Gradient::solid(Color color) { return Gradient({{0, color}}, {{0, color.a}}); }

void Gradient::setKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
  m_colors = std::move(colors);
  m_alphas = std::move(alphas);
  sortKeys(m_colors);
  sortKeys(m_alphas);
}

Color Gradient::evaluate(float t) const {
  if (!std::isfinite(t)) t = 0;
  Color out(1, 1, 1, 1);
  size_t i;
  float f;
  if (!m_colors.empty()) {
    locate(m_colors, t, i, f);
    Color a = m_colors[i].color;
    if (m_mode == GradientMode::Blend && f > 0 && i + 1 < m_colors.size())
      a = lerp(a, m_colors[i + 1].color, f);
    out.r = a.r;
    out.g = a.g;
    out.b = a.b;
  }
  if (!m_alphas.empty()) {
    locate(m_alphas, t, i, f);
    float a = m_alphas[i].alpha;
    if (m_mode == GradientMode::Blend && f > 0 && i + 1 < m_alphas.size())
      a = lerp(a, m_alphas[i + 1].alpha, f);
    out.a = a;
  }
  return out;
}

}  // namespace kb
