#pragma once
// AudioMixer: named output groups, each with a volume, all under "Master".

#include <map>
#include <string>
#include <string_view>
#include <unordered_set>

namespace kb {

/// Flat set of named groups. A voice's effective gain is its own volume × its group's volume × the
/// "Master" volume (a voice routed to "Master" itself, or to no group, gets volume × master).
/// Made with the groups "Master", "Music", "SFX" and "Voice" at volume 1.
class AudioMixer {
 public:
  static constexpr std::string_view kMaster = "Master";

  AudioMixer();

  /// Sets a group's volume (clamped to 0..1; NaN counts as 0), creating the group if it is new.
  void setVolume(std::string_view group, float volume);
  /// A group's volume; 1 for a group that does not exist.
  float volume(std::string_view group) const;
  bool hasGroup(std::string_view group) const;

  /// Group volume × master for a voice routed to `group`. An empty name means master only. An unknown
  /// name logs one warning (once per name) and is treated as master only.
  float gainFor(std::string_view group) const;

 private:
  std::map<std::string, float, std::less<>> m_volumes;  // few groups: a sorted map, searched by view
  mutable std::unordered_set<std::string> m_warnedUnknown;
};

}  // namespace kb
