#pragma once
// Curve: a float over time from keys, for animation and "size over life" style effects.

#include <vector>

namespace kb {

/// How a key's tangents are found. Free keeps the tangents given; the others compute them from the
/// neighbouring keys whenever the keys change.
enum class TangentMode {
  Free,    ///< inTangent / outTangent as given (slope, value units per time unit)
  Linear,  ///< straight lines to the neighbours
  Smooth,  ///< Catmull-Rom style: the slope between the two neighbours (flat at the ends)
  Flat,    ///< zero slope (ease in and out)
  Step,    ///< holds this key's value until the next key
};

struct CurveKey {
  float time = 0;
  float value = 0;
  float inTangent = 0;   ///< slope arriving at the key (Free mode)
  float outTangent = 0;  ///< slope leaving the key (Free mode)
  TangentMode mode = TangentMode::Smooth;
};

/// What the curve gives before its first key and after its last one.
enum class CurveWrap { Clamp, Loop, PingPong };

/// A float curve: cubic Hermite segments between keys sorted by time. A curve with no keys evaluates to
/// 0; with one key, to that key's value everywhere. Plain value type, cheap to copy when small.
class Curve {
 public:
  Curve() = default;
  /// Keys in any order; equal times keep their given order (a jump).
  explicit Curve(std::vector<CurveKey> keys, CurveWrap wrap = CurveWrap::Clamp);

  /// A constant curve.
  static Curve constant(float value);
  /// A straight line from (t0, v0) to (t1, v1), clamped outside.
  static Curve linear(float t0, float v0, float t1, float v1);
  /// Ease in and out from (t0, v0) to (t1, v1).
  static Curve smooth(float t0, float v0, float t1, float v1);

  /// Value at `time` (any time; wrapping as set).
  float evaluate(float time) const;

  void setKeys(std::vector<CurveKey> keys);
  void addKey(CurveKey key);
  const std::vector<CurveKey>& keys() const { return m_keys; }
  void setWrap(CurveWrap wrap) { m_wrap = wrap; }
  CurveWrap wrap() const { return m_wrap; }
  bool empty() const { return m_keys.empty(); }
  /// Time of the first and last keys (0 when empty).
  float startTime() const { return m_keys.empty() ? 0.0f : m_keys.front().time; }
  float endTime() const { return m_keys.empty() ? 0.0f : m_keys.back().time; }

 private:
  void resolveTangents();
  float evaluateClamped(float time) const;

  std::vector<CurveKey> m_keys;
  CurveWrap m_wrap = CurveWrap::Clamp;
};

}  // namespace kb
