/*
 * Evaluates a float curve made of cubic Hermite segments. Keys enter through setKeys, which
 * filters and sorts them and then resolves tangents, so evaluation can rely on ordered, finite
 * keys. evaluate() first folds the time into the key range according to the wrap mode, then
 * evaluateClamped() finds the segment and blends it.
 */
#include "platform/render/Curve.h"

#include <algorithm>
#include <cmath>

namespace kb {

Curve::Curve(std::vector<CurveKey> keys, CurveWrap wrap) : m_wrap(wrap) { setKeys(std::move(keys)); }

Curve Curve::constant(float value) { return Curve({CurveKey{0, value, 0, 0, TangentMode::Flat}}); }

Curve Curve::linear(float t0, float v0, float t1, float v1) {
  return Curve({CurveKey{t0, v0, 0, 0, TangentMode::Linear}, CurveKey{t1, v1, 0, 0, TangentMode::Linear}});
}

Curve Curve::smooth(float t0, float v0, float t1, float v1) {
  return Curve({CurveKey{t0, v0, 0, 0, TangentMode::Flat}, CurveKey{t1, v1, 0, 0, TangentMode::Flat}});
}

void Curve::setKeys(std::vector<CurveKey> keys) {
  m_keys = std::move(keys);
  // Non-finite times would break the ordering; such keys are dropped.
  std::erase_if(m_keys, [](const CurveKey& k) { return !std::isfinite(k.time) || !std::isfinite(k.value); });
  std::stable_sort(m_keys.begin(), m_keys.end(),
                   [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
  // Must follow the sort, since tangents are computed from neighbouring keys.
  resolveTangents();
}

void Curve::addKey(CurveKey key) {
  auto keys = m_keys;
  keys.push_back(key);
  setKeys(std::move(keys));
}

void Curve::resolveTangents() {
  const size_t n = m_keys.size();
  auto slope = [&](size_t a, size_t b) {
    float dt = m_keys[b].time - m_keys[a].time;
    // Keys at the same time form a jump, which has no finite slope, so 0 is used.
    return dt > 0 ? (m_keys[b].value - m_keys[a].value) / dt : 0.0f;
  };
  for (size_t i = 0; i < n; ++i) {
    CurveKey& k = m_keys[i];
    switch (k.mode) {
      case TangentMode::Free:
        break;
      case TangentMode::Linear:
        k.inTangent = i > 0 ? slope(i - 1, i) : 0.0f;
        k.outTangent = i + 1 < n ? slope(i, i + 1) : 0.0f;
        break;
      case TangentMode::Smooth: {
        float t = (i > 0 && i + 1 < n) ? slope(i - 1, i + 1) : 0.0f;
        k.inTangent = k.outTangent = t;
        break;
      }
      case TangentMode::Flat:
      case TangentMode::Step:
        k.inTangent = k.outTangent = 0.0f;
        break;
    }
  }
}

// Needs at least one key and a time that is not NaN; evaluate() ensures both.
float Curve::evaluateClamped(float time) const {
  if (time <= m_keys.front().time) return m_keys.front().value;
  if (time >= m_keys.back().time) return m_keys.back().value;
  // First key strictly after `time`; the segment starts at the one before it.
  auto it = std::upper_bound(m_keys.begin(), m_keys.end(), time,
                             [](float t, const CurveKey& k) { return t < k.time; });
  // The two early returns above guarantee that the found key is neither the first nor past the
  // end, so both neighbours exist.
  const CurveKey& b = *it;
  const CurveKey& a = *(it - 1);
  // The mode of the segment's left key decides whether it holds.
  if (a.mode == TangentMode::Step) return a.value;
  float dt = b.time - a.time;
  if (dt <= 0) return b.value;
  float s = (time - a.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  // Tangents are slopes per time unit, so they are multiplied by dt to fit the 0..1 parameter.
  // With flat keys from 0 to 1, s = 0.25 gives 0.15625.
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

float Curve::evaluate(float time) const {
  if (m_keys.empty()) return 0.0f;
  if (m_keys.size() == 1 || !std::isfinite(time)) return m_keys.front().value;
  float start = m_keys.front().time, length = m_keys.back().time - start;
  if (length > 0 && m_wrap != CurveWrap::Clamp) {
    // PingPong has a period of twice the length. For keys from 0 to 2, time 3 stays 3 and is
    // mirrored to 1.
    float u = std::fmod(time - start, m_wrap == CurveWrap::Loop ? length : 2 * length);
    // fmod keeps the sign of its input: time -1 in that example becomes 3, then 1.
    if (u < 0) u += m_wrap == CurveWrap::Loop ? length : 2 * length;
    if (m_wrap == CurveWrap::PingPong && u > length) u = 2 * length - u;
    time = start + u;
  }
  return evaluateClamped(time);
}

}  // namespace kb
