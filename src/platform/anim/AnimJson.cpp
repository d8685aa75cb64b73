/*
 * Reads text files and turns JSON values into checked C++ values for the animation loaders. A
 * loader reads the file, parses it, then walks down with member() and the typed accessors, passing
 * along the JSON path it has reached. A value of the wrong shape throws a LoadError with that
 * path, and the loader's catch hands it to reportLoadError().
 */
#include "platform/anim/AnimJson.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/content/Content.h"
#include "platform/content/ContentReader.h"
#include "platform/store/AtomicFile.h"

namespace kb::anim {

bool readTextFile(const std::string& fullPath, std::string& out, std::string* why) {
  std::string error;
  if (readWholeFile(fullPath, kMaxContentFileBytes, out, error)) return true;
  if (why) *why = std::move(error);
  return false;
}

// The flags turn the library's exceptions off and let comments through, so a syntax error comes
// back as a discarded value and leaves here as a LoadError with an empty path.
Json parseJson(const std::string& text) {
  Json j = Json::parse(text, nullptr, false, true);
  if (j.is_discarded()) throw LoadError{"", "not valid JSON"};
  return j;
}

std::string contentPath(const std::string& relative) {
  if (!relative.empty() && relative[0] == '/') return relative;
  return (Content::defaultRoot() / relative).string();
}

void reportLoadError(const std::string& fullPath, const LoadError& error, std::string_view whatWasDone) {
  contentError(contentFileName(fullPath), error.path, error.message + "; " + std::string(whatWasDone));
}

// The result points into `obj` and is valid only as long as that is. A missing key is reported at
// its own path: "length" looked up at "" gives "/length".
const Json& member(const Json& obj, const char* key, const std::string& where) {
  if (!obj.is_object()) throw LoadError{where, "expected an object"};
  auto it = obj.find(key);
  if (it == obj.end()) throw LoadError{where + "/" + key, "missing"};
  return *it;
}

float number(const Json& v, const std::string& where) {
  if (!v.is_number()) throw LoadError{where, "expected a number"};
  // A key of 1e39 becomes an infinite float, and one infinite key makes the whole pose vanish.
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
    throw LoadError{where, "number " + v.dump() + " is not finite or too large"};
  return static_cast<float>(d);
}

bool boolean(const Json& v, const std::string& where) {
  if (!v.is_boolean()) throw LoadError{where, "expected true or false"};
  return v.get<bool>();
}

const std::string& text(const Json& v, const std::string& where) {
  if (!v.is_string()) throw LoadError{where, "expected a text"};
  return v.get_ref<const std::string&>();
}

Vec3 vec3(const Json& v, const std::string& where) {
  if (!v.is_array() || v.size() != 3) throw LoadError{where, "expected [x, y, z]"};
  return {number(v[0], where), number(v[1], where), number(v[2], where)};
}

Color color(const Json& v, const std::string& where) {
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    unsigned r = 0, g = 0, b = 0, a = 255;
    // The length is tested first because %2x also accepts a single digit. "#ff8000" gives 1, 0.502
    // and 0, with alpha left at 255 and so 1.
    bool ok =
        (s.size() == 7 && s[0] == '#' && std::sscanf(s.c_str() + 1, "%2x%2x%2x", &r, &g, &b) == 3) ||
        (s.size() == 9 && s[0] == '#' && std::sscanf(s.c_str() + 1, "%2x%2x%2x%2x", &r, &g, &b, &a) == 4);
    if (!ok) throw LoadError{where, "expected a colour \"#rrggbb\""};
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
    float c[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < v.size(); ++i) c[i] = number(v[i], where);
    return {c[0], c[1], c[2], c[3]};
  }
  throw LoadError{where, "expected a colour"};
}

}  // namespace kb::anim
