#pragma once
// Private helpers of the anim folder for reading its JSON files (clips, controllers, rigs).
// Not a public header: it includes the whole JSON library.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace kb::anim {

using Json = nlohmann::json;

/// Raised inside a loader and caught at its boundary (it never leaves the loader), where
/// `reportLoadError` turns it into the content reader's one line for bad content.
struct LoadError {
  std::string path;  ///< JSON path, "/tracks/2/keys"
  std::string message;
};

/// "CONTENT: <file> at <path>: <what>; <whatWasDone>", as for every other content file.
void reportLoadError(const std::string& fullPath, const LoadError& error, std::string_view whatWasDone);

/// Reads a whole file; false when it cannot be opened.
bool readTextFile(const std::string& fullPath, std::string& out, std::string* why = nullptr);
/// Parses JSON with comments; throws LoadError on a syntax error.
Json parseJson(const std::string& text);

/// Absolute paths are used as they are; others are relative to the content folder.
std::string contentPath(const std::string& relative);

// Typed accessors that throw LoadError naming `where`.
const Json& member(const Json& obj, const char* key, const std::string& where);
float number(const Json& v, const std::string& where);
bool boolean(const Json& v, const std::string& where);
const std::string& text(const Json& v, const std::string& where);
Vec3 vec3(const Json& v, const std::string& where);
/// "#rrggbb", "#rrggbbaa" or [r, g, b(, a)] in 0..1.
Color color(const Json& v, const std::string& where);

}  // namespace kb::anim
