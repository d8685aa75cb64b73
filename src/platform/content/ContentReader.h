#pragma once
// Internal to the content loader: reading JSON files of the content folder, and the ReadContext that
// turns field references into objects and reports errors as "CONTENT: <file> at <json path>: ...".
// Pulls in the whole JSON library: include only from the .cpp files of loaders (content, anim).

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/TypeInfo.h"

namespace kb {

class Content;
class SceneObject;

using Json = nlohmann::json;

/// Deepest nesting of objects (children, nested templates) a file may have; deeper is refused.
inline constexpr int kMaxTreeDepth = 64;

/// Reads `relative` (to the content root) as JSON with comments. nullopt with one log line when the
/// file is missing, unreadable or not valid JSON.
std::optional<Json> readContentJson(const std::filesystem::path& root, std::string_view relative);
/// Parses text as JSON with comments; nullopt with one log line naming `sourceName` when it is not.
std::optional<Json> parseContentJson(std::string_view text, std::string_view sourceName);
/// Logs one bad-content line: "CONTENT: <file> at <path>: <message>" (the path part left out when empty).
void contentError(std::string_view file, std::string_view jsonPath, std::string_view message);
/// How a file is named in those lines: relative to the default content folder when it lies inside it
/// ("anim/clips/Punch1.json"), else as given.
std::string contentFileName(const std::string& path);
/// True when `relative` is a plain relative path inside the content folder (no "..", not absolute).
bool isSafeContentPath(std::string_view relative);

/// The loader's ReadContext. Objects are resolved by `resolver` (the tree being built), templates
/// through the content library.
class ContentReadContext final : public ReadContext {
 public:
  using ObjectResolver = std::function<SceneObject*(std::string_view path, std::string& whyNot)>;

  ContentReadContext(Content& content, std::string file, ObjectResolver resolver);

  void error(std::string_view message) override;
  void pushPath(std::string_view key) override { m_path.emplace_back(key); }
  void popPath() override {
    if (!m_path.empty()) m_path.pop_back();
  }
  SceneObject* resolveObject(std::string_view path) override;
  SceneObject* resolveTemplate(std::string_view name) override;
  std::string resolveAssetPath(std::string_view path) override;

  /// The current JSON path as a JSON pointer ("/components/0/fields/speed"; "" at the top).
  std::string pointer() const;
  const std::vector<std::string>& pathStack() const { return m_path; }
  void setPathStack(std::vector<std::string> path) { m_path = std::move(path); }
  const std::string& file() const { return m_file; }
  int errors() const { return m_errors; }

 private:
  Content& m_content;
  std::string m_file;
  ObjectResolver m_resolver;
  std::vector<std::string> m_path;
  int m_errors = 0;
};

/// Pushes a path segment for the lifetime of the guard.
class PathGuard {
 public:
  PathGuard(ReadContext& ctx, std::string_view key) : m_ctx(ctx) { m_ctx.pushPath(key); }
  PathGuard(ReadContext& ctx, std::size_t index) : m_ctx(ctx) { m_ctx.pushPath(std::to_string(index)); }
  ~PathGuard() { m_ctx.popPath(); }
  PathGuard(const PathGuard&) = delete;
  PathGuard& operator=(const PathGuard&) = delete;

 private:
  ReadContext& m_ctx;
};

}  // namespace kb
