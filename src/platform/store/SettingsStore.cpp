#include "platform/store/SettingsStore.h"

#include <cmath>
#include <cstdlib>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/store/AtomicFile.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace kb {
namespace {

// A settings file is a few kilobytes; anything this large is not one, and is not read into memory.
constexpr std::size_t kMaxFileBytes = 16u << 20;
// Copies of distinct bad files kept beside the store; a bad file equal to a kept copy is not copied
// again, so a launch that ends before its first write costs no disk space.
constexpr int kMaxCorruptCopies = 8;

// A static inside a function is built on first use, so shared() works even when called while other
// static objects are still being initialised.
std::unique_ptr<SettingsStore>& sharedSlot() {
  static std::unique_ptr<SettingsStore> store;
  return store;
}

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path filePath) : m_filePath(std::move(filePath)) {}

SettingsStore::~SettingsStore() = default;

std::unique_ptr<SettingsStore> SettingsStore::createInMemory() {
  return std::unique_ptr<SettingsStore>(new SettingsStore({}));
}

// A store comes back even when loading fails; load logs the reason and leaves the values empty.
std::unique_ptr<SettingsStore> SettingsStore::open(const std::filesystem::path& directory) {
  std::unique_ptr<SettingsStore> store(new SettingsStore(directory / kFileName));
  store->load();
  return store;
}

std::unique_ptr<SettingsStore> SettingsStore::openOrDefault(const std::filesystem::path& directory) {
  std::filesystem::path dir = directory.empty() ? defaultDirectory() : directory;
  if (dir.empty()) {
    logWarning(
        "STORE: no data directory (neither XDG_DATA_HOME nor HOME is set); settings are kept in "
        "memory for this run only");
    return createInMemory();
  }
  return open(dir);
}

std::filesystem::path SettingsStore::defaultDirectory() {
  // The XDG rules say a relative XDG_DATA_HOME is invalid and must be ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // An empty variable fails the '/' test too and falls through to HOME: /home/me gives
  // /home/me/.local/share/kerbside.
  if (xdg && xdg[0] == '/') return std::filesystem::path(xdg) / "kerbside";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::filesystem::path(home) / ".local" / "share" / "kerbside";
  return {};
}

SettingsStore& SettingsStore::shared() {
  auto& slot = sharedSlot();
  if (!slot) slot = createInMemory();
  return *slot;
}

// The old store is handed back, so references from shared() stay valid for as long as the caller
// keeps it. It is null if the slot had not been filled yet.
std::unique_ptr<SettingsStore> SettingsStore::setShared(std::unique_ptr<SettingsStore> store) {
  auto& slot = sharedSlot();
  std::unique_ptr<SettingsStore> previous = std::move(slot);
  slot = store ? std::move(store) : createInMemory();
  return previous;
}

void SettingsStore::load() {
  std::error_code ec;
  std::filesystem::path dir = m_filePath.parent_path();
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    logError("STORE: [{}] cannot create the data directory ({}); changes stay in memory", dir.string(),
             ec.message());
    return;
  }
  std::string why;
  m_lock = DirectoryLock::acquire(dir, why);
  if (m_lock) {
    // Only the holder of the lock may take temporary files for stale: another writer's are live.
    removeStaleTemporaryFiles(m_filePath);
  } else {
    m_lockRefused = true;
    logWarning(
        "STORE: [{}] is in use by another running instance ({}); this one reads the settings but saves "
        "nothing",
        dir.string(), why);
  }
  std::filesystem::file_status status = std::filesystem::symlink_status(m_filePath, ec);
  if (status.type() == std::filesystem::file_type::not_found) return;  // first run

  std::string text, error;
  if (!readWholeFile(m_filePath, kMaxFileBytes, text, error)) {
    setAsideBadFile(error);
    return;
  }
  SettingsDecodeResult decoded = decodeSettings(text);
  if (!decoded.ok()) {
    setAsideBadFile(decoded.error);
    return;
  }
  m_values = std::move(decoded.values);
  if (decoded.droppedCount == 0) return;
  // One bad entry costs that entry only: the rest of the player's values stay.
  for (const std::string& reason : decoded.dropped)
    logWarning("STORE: [{}] dropped an entry that cannot be read: {}", m_filePath.string(), reason);
  if (decoded.droppedCount > decoded.dropped.size())
    logWarning("STORE: [{}] dropped {} more entries that cannot be read", m_filePath.string(),
               decoded.droppedCount - decoded.dropped.size());
  setAsideBadFile(fmt::format("{} entries dropped", decoded.droppedCount), /*keptValues=*/true);
}

void SettingsStore::setAsideBadFile(const std::string& reason, bool keptValues) {
  const char* start = keptValues ? "keeping the entries that read" : "starting from defaults";
  std::string why = "too many copies";
  std::error_code ec;
  if (std::filesystem::is_regular_file(m_filePath, ec)) {
    for (int n = 1; n <= kMaxCorruptCopies; ++n) {
      std::filesystem::path copy = m_filePath;
      copy += ".corrupt-" + std::to_string(n);
      if (sameFileContent(m_filePath, copy)) {
        logWarning("STORE: [{}] is not a readable settings file ({}); a copy of it is already kept as {}, {}",
                   m_filePath.string(), reason, copy.filename().string(), start);
        return;
      }
      // Refuses to overwrite or follow what is there, so earlier copies (and link targets) survive.
      std::string error = copyFileExclusively(m_filePath, copy);
      if (error.empty()) {
        logWarning("STORE: [{}] is not a readable settings file ({}); kept a copy as {}, {}",
                   m_filePath.string(), reason, copy.filename().string(), start);
        return;
      }
      if (error != "exists") {
        why = error;
        break;
      }
    }
  } else {
    why = "not a regular file";
  }
  // Nowhere to keep it: leave the file as it is rather than overwrite what may be the only copy.
  m_keepBadFile = true;
  logWarning(
      "STORE: [{}] is not a readable settings file ({}); no copy could be kept ({}), so it is left "
      "untouched, {}, changes stay in memory",
      m_filePath.string(), reason, why, start);
}

int SettingsStore::getInt(std::string_view key, int defaultValue) const {
  auto it = m_values.find(key);
  if (it == m_values.end()) return defaultValue;
  // Types are not converted: a key stored as a float or text gives defaultValue here, just as a
  // missing key does.
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : defaultValue;
}

float SettingsStore::getFloat(std::string_view key, float defaultValue) const {
  auto it = m_values.find(key);
  if (it == m_values.end()) return defaultValue;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : defaultValue;
}

std::string SettingsStore::getString(std::string_view key, std::string_view defaultValue) const {
  auto it = m_values.find(key);
  if (it != m_values.end())
    if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
  return std::string(defaultValue);
}

bool SettingsStore::hasKey(std::string_view key) const { return m_values.find(key) != m_values.end(); }

namespace {
// The trace's "store" event for a write (value set) or a removal (value absent).
void traceWrite(std::string_view key, const SettingsValue* value, bool saved) {
  World* w = World::current();
  if (!w || !w->trace().enabled()) return;
  std::vector<TraceField> fields{{"key", key}};
  if (value)
    std::visit([&](const auto& v) { fields.emplace_back("value", v); }, *value);
  else
    fields.emplace_back("deleted", true);
  fields.emplace_back("saved", saved);
  w->trace().event("store", std::move(fields));
}
}  // namespace

bool SettingsStore::setInt(std::string_view key, int value) { return set(key, value); }

bool SettingsStore::setFloat(std::string_view key, float value) {
  // encodeSettings gives up on the whole map for one NaN or infinity, so letting such a value in
  // would block later saves of the other keys too.
  if (!std::isfinite(value)) {
    logWarning("STORE: refused {} for key {} (not a finite number); the previous value stays",
               std::to_string(value), settingsKeyForLog(key));
    return false;
  }
  return set(key, value);
}

bool SettingsStore::setString(std::string_view key, std::string_view value) {
  if (!isValidUtf8(value)) {
    logWarning("STORE: refused a text for key {} that is not valid UTF-8; the previous value stays",
               settingsKeyForLog(key));
    return false;
  }
  return set(key, std::string(value));
}

// The map changes before the save and is not rolled back. False can therefore mean refused with
// nothing stored, or stored in memory but not on disk. A new value replaces the old one even if
// its type differs.
bool SettingsStore::set(std::string_view key, SettingsValue value) {
  if (!isValidUtf8(key)) {
    logWarning("STORE: refused key {} (not valid UTF-8); nothing stored", settingsKeyForLog(key));
    return false;
  }
  auto it = m_values.find(key);
  if (it != m_values.end())
    it->second = std::move(value);
  else
    it = m_values.emplace(std::string(key), std::move(value)).first;
  const bool saved = save();
  // save leaves m_values unchanged, so the iterator still points at the stored value.
  traceWrite(key, &it->second, saved);
  return saved;
}

bool SettingsStore::deleteKey(std::string_view key) {
  auto it = m_values.find(key);
  // A missing key counts as success, with no write and no trace event.
  if (it == m_values.end()) return true;
  m_values.erase(it);
  const bool saved = save();
  traceWrite(key, nullptr, saved);
  return saved;
}

// Unlike deleteKey, this saves and traces even when there was nothing to remove.
bool SettingsStore::deleteAll() {
  m_values.clear();
  const bool saved = save();
  traceWrite("", nullptr, saved);
  return saved;
}

bool SettingsStore::setAll(const std::vector<SettingsChange>& changes, bool keepOnFailure) {
  for (const SettingsChange& c : changes) {
    const float* f = c.value ? std::get_if<float>(&*c.value) : nullptr;
    const std::string* text = c.value ? std::get_if<std::string>(&*c.value) : nullptr;
    const char* why = !isValidUtf8(c.key)           ? "a key that is not valid UTF-8"
                      : f && !std::isfinite(*f)     ? "a number that is not finite"
                      : text && !isValidUtf8(*text) ? "a text that is not valid UTF-8"
                                                    : nullptr;
    if (why) {
      logWarning("STORE: refused a change of {} keys: key {} holds {}; nothing stored", changes.size(),
                 settingsKeyForLog(c.key), why);
      return false;
    }
  }
  // What each key held before, to put back if the write fails.
  std::vector<std::pair<std::string, std::optional<SettingsValue>>> before;
  before.reserve(changes.size());
  for (const SettingsChange& c : changes) {
    auto it = m_values.find(c.key);
    before.emplace_back(c.key,
                        it == m_values.end() ? std::nullopt : std::optional<SettingsValue>(it->second));
    if (c.value) {
      if (it != m_values.end())
        it->second = *c.value;
      else
        m_values.emplace(c.key, *c.value);
    } else if (it != m_values.end()) {
      m_values.erase(it);
    }
  }
  const bool saved = save(keepOnFailure ? "the change stays in memory" : "nothing of this change is kept");
  if (!saved && !keepOnFailure) {
    // Backwards, so that a key named twice ends as it was before the first change.
    for (auto it = before.rbegin(); it != before.rend(); ++it) {
      if (it->second)
        m_values.insert_or_assign(it->first, *it->second);
      else
        m_values.erase(it->first);
    }
  }
  for (const SettingsChange& c : changes) traceWrite(c.key, c.value ? &*c.value : nullptr, saved);
  return saved;
}

bool SettingsStore::save(const char* outcome) {
  if (m_filePath.empty()) return true;
  if (m_lockRefused) {
    ++m_failedWrites;  // the warning at the start said so
    return false;
  }
  if (m_keepBadFile) {
    logError("STORE: [{}] not written: the unreadable file there is kept as it is; {}", m_filePath.string(),
             outcome);
    ++m_failedWrites;
    return false;
  }
  std::optional<std::string> text = encodeSettings(m_values);
  if (!text) {
    // The setters refuse what cannot be encoded, so this is a bug, not bad input.
    logError("STORE: [{}] not written: a value could not be encoded; {}", m_filePath.string(), outcome);
    ++m_failedWrites;
    return false;
  }
  std::string error = writeFileAtomically(m_filePath, *text);
  if (!error.empty()) {
    logError("STORE: [{}] could not be written ({}); {}", m_filePath.string(), error, outcome);
    ++m_failedWrites;
    return false;
  }
#ifdef __EMSCRIPTEN__
  // In the browser the file lives in memory until it is copied to IndexedDB (the page's pre.js).
  EM_ASM({
    if (Module["kbSaved"]) Module["kbSaved"]();
  });
#endif
  return true;
}

}  // namespace kb
