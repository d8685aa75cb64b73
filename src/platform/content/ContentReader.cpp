/*
 * Loads content JSON and reports what is wrong with it, with the file and the place inside it.
 * readContentJson reads a file under a root and passes its text to parseContentJson; both log a
 * failure and return nullopt. While a document is being read, ContentReadContext holds its file
 * name, the current key path and an error count. Its resolve functions turn strings into objects,
 * templates or file paths, and send failures through error(), which logs and counts them.
 */
#include "platform/content/ContentReader.h"

#include <fstream>
#include <sstream>

#include "platform/content/Content.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/store/AtomicFile.h"

namespace kb {

void contentError(std::string_view file, std::string_view jsonPath, std::string_view message) {
  if (jsonPath.empty())
    logError("CONTENT: {}: {}", file, message);
  else
    logError("CONTENT: {} at {}: {}", file, jsonPath, message);
}

std::string contentFileName(const std::string& path) {
  const std::filesystem::path full(path);
  std::error_code ec;
  const auto rel = std::filesystem::relative(full, Content::defaultRoot(), ec);
  // Only an absolute path under the default root is shortened: with root /g/content,
  // /g/content/data/A.json becomes data/A.json. A leading ".." means the file lies outside, so its
  // full path is kept.
  if (ec || rel.empty() || full.is_relative() || *rel.begin() == "..") return path;
  return rel.generic_string();
}

// Judges the text alone, without touching the disk. Whole components are compared, so "a..b"
// passes while "a/../b" is refused even though it stays inside.
bool isSafeContentPath(std::string_view relative) {
  if (relative.empty() || relative.find('\0') != std::string_view::npos) return false;
  std::filesystem::path p{std::string(relative)};
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

std::optional<Json> parseContentJson(std::string_view text, std::string_view sourceName) {
  try {
    // The last two arguments turn on exceptions, which the catch below relies on, and skip
    // comments in the JSON.
    return Json::parse(text.begin(), text.end(), nullptr, true, true);
  } catch (const Json::exception& e) {
    // nlohmann's message reads "[json.exception.parse_error.101] parse error at line 3, column 7: ...".
    std::string what = e.what();
    if (auto at = what.find("] "); at != std::string::npos) what = what.substr(at + 2);
    contentError(sourceName, "", "not valid JSON (" + what + "); file refused");
    return std::nullopt;
  }
}

std::optional<Json> readContentJson(const std::filesystem::path& root, std::string_view relative) {
  std::error_code ec;
  const auto full = root / std::filesystem::path(std::string(relative));
  if (!std::filesystem::is_regular_file(full, ec)) {
    contentError(relative, "", "no such file in " + root.string());
    return std::nullopt;
  }
  std::string text, why;
  if (!readWholeFile(full, kMaxContentFileBytes, text, why)) {
    contentError(relative, "", "cannot be read (" + why + ")");
    return std::nullopt;
  }
  return parseContentJson(text, relative);
}

ContentReadContext::ContentReadContext(Content& content, std::string file, ObjectResolver resolver)
    : m_content(content), m_file(std::move(file)), m_resolver(std::move(resolver)) {}

// Builds a JSON Pointer: keys "a/b" and "c~d" give "/a~1b/c~0d". At the document root it is empty,
// and contentError then leaves out the "at" part.
std::string ContentReadContext::pointer() const {
  std::string out;
  for (const auto& key : m_path) {
    out += '/';
    for (char c : key) {
      if (c == '~')
        out += "~0";
      else if (c == '/')
        out += "~1";
      else
        out += c;
    }
  }
  return out;
}

void ContentReadContext::error(std::string_view message) {
  ++m_errors;
  contentError(m_file, pointer(), message);
}

SceneObject* ContentReadContext::resolveObject(std::string_view path) {
  std::string whyNot;
  SceneObject* o = m_resolver ? m_resolver(path, whyNot) : nullptr;
  if (!o) error(whyNot.empty() ? "no object at '" + std::string(path) + "' in this file" : whyNot);
  return o;
}

SceneObject* ContentReadContext::resolveTemplate(std::string_view name) {
  std::string whyNot;
  SceneObject* o = m_content.findTemplate(name, Content::TemplateUse::Reference, whyNot);
  // An empty reason means the cause was already logged; this line still counts the error and shows
  // where the reference stands.
  if (!o) error("template '" + std::string(name) + "' " + (whyNot.empty() ? "was refused" : whyNot));
  return o;
}

std::string ContentReadContext::resolveAssetPath(std::string_view path) {
  if (!isSafeContentPath(path)) {
    error("asset path '" + std::string(path) + "' must be relative to the content folder, without '..'");
    return {};
  }
  if (!m_content.assetExists(path)) {
    error("no asset file '" + std::string(path) + "'");
    return {};
  }
  return (m_content.root() / std::filesystem::path(std::string(path))).string();
}

}  // namespace kb
