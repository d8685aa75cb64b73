#pragma once
// SettingsStore: ints, floats and texts by key, kept in memory and written to disk on every change.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/SettingsFile.h"

namespace kb {

class DirectoryLock;

/// One key of a change of several keys: the value to set, or none to remove the key.
struct SettingsChange {
  std::string key;
  std::optional<SettingsValue> value;
};

/// The settings store: values by key, each an int, a float or a text.
///
/// Keys are arbitrary UTF-8 text (spaces, quotes, slashes and all); they are data, never paths.
/// A key holds one value of one type: setting it with another type replaces it. Reading a key with a
/// different type than it holds returns the default, as if the key were absent.
///
/// Reads come from memory and never touch the disk. Each change is written to the file before the
/// setter returns (synchronously, crash-safe: a crash or kill at any moment leaves the old or the new
/// file, never a torn one); expect a few milliseconds per write. A file that cannot be read as a
/// settings file is kept beside it as `settings.json.corrupt-<n>` (once per distinct content, at most
/// eight copies; past that the bad file is left as it is and changes stay in memory) and the store
/// starts from defaults.
///
/// Main thread only (not synchronised). One process at a time writes a data directory: the store
/// takes a lock (flock) on it, and a store opened while another running process holds it
/// reads the values, says so in one warning and writes nothing (every write returns false).
class SettingsStore {
 public:
  /// The file inside the data directory.
  static constexpr const char* kFileName = "settings.json";

  /// A store without a file: values live in memory only and every write succeeds. For headless tests
  /// and as the process-wide store until a real one is installed.
  static std::unique_ptr<SettingsStore> createInMemory();

  /// A store kept in `directory`/settings.json; the directory is created if missing. Never fails: an
  /// unreadable or corrupt file logs one warning and starts from defaults; a directory that cannot be
  /// created logs an error and each later write reports failure.
  static std::unique_ptr<SettingsStore> open(const std::filesystem::path& directory);

  /// `open(directory)`, or the user's data directory when `directory` is empty (what `--data-dir`
  /// overrides). Falls back to an in-memory store, with a warning, when no data directory is known.
  static std::unique_ptr<SettingsStore> openOrDefault(const std::filesystem::path& directory);

  /// The user's data directory per the XDG rules: `$XDG_DATA_HOME/kerbside` if that is an absolute
  /// path, else `$HOME/.local/share/kerbside`. Empty when neither variable is usable.
  static std::filesystem::path defaultDirectory();

  /// The process-wide store. Until `setShared` installs one, an in-memory store (nothing persists).
  /// The reference is valid until the next `setShared`.
  static SettingsStore& shared();

  /// Installs `store` as the process-wide store (null installs a fresh in-memory one) and returns the
  /// previous store, so a test can put it back.
  static std::unique_ptr<SettingsStore> setShared(std::unique_ptr<SettingsStore> store);

  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  /// The value of `key` if it holds an int, else `defaultValue`.
  int getInt(std::string_view key, int defaultValue = 0) const;
  /// The value of `key` if it holds a float, else `defaultValue`. An int key is not read as a float.
  float getFloat(std::string_view key, float defaultValue = 0.0f) const;
  /// The value of `key` if it holds a text, else `defaultValue`.
  std::string getString(std::string_view key, std::string_view defaultValue = {}) const;

  /// Whether `key` holds a value of any type.
  bool hasKey(std::string_view key) const;

  /// Sets `key` and writes the file. Returns true when the value is on disk (always, for an in-memory
  /// store). On a write failure it logs an error and returns false; the value is still held in memory
  /// and goes to disk with the next write that succeeds. A key or text that is not valid UTF-8, or a
  /// float that is not finite, is refused: a warning, false, and the previous value stays.
  bool setInt(std::string_view key, int value);
  bool setFloat(std::string_view key, float value);
  bool setString(std::string_view key, std::string_view value);

  /// Removes `key` (if present) and writes the file. Returns false only if the write failed.
  bool deleteKey(std::string_view key);
  /// Removes every key and writes the file. Returns false only if the write failed.
  bool deleteAll();

  /// One player action that changes several keys (a purchase: the balance and the fighter owned):
  /// applies every change and writes the file once, so that on disk all of them land or none (a
  /// crash or kill at any moment leaves the old file or the new one). Returns true when they are
  /// on disk (always, for an in-memory store). When the write fails (one error line, false), the
  /// change is undone in memory too, every key keeping its previous value; with `keepOnFailure` it
  /// stays in memory instead, as the single setters do, and goes to disk whole with the next write
  /// that succeeds (for progress the running game goes on from). A change the setters would refuse
  /// (a key or text not valid UTF-8, a float not finite) refuses the whole set with a warning.
  bool setAll(const std::vector<SettingsChange>& changes, bool keepOnFailure = false);

  /// Whether another running process holds the data directory, so that this store writes nothing.
  bool lockedByAnotherProcess() const { return m_lockRefused; }

  /// How many writes failed since the store was opened (each logged an error line, except those
  /// refused for another process's lock, which the one warning at the start covers).
  int failedWrites() const { return m_failedWrites; }

  /// The file written, e.g. `~/.local/share/kerbside/settings.json`; empty for an in-memory store.
  const std::filesystem::path& filePath() const { return m_filePath; }
  /// Number of keys held.
  std::size_t size() const { return m_values.size(); }

 private:
  explicit SettingsStore(std::filesystem::path filePath);
  void load();
  void setAsideBadFile(const std::string& reason, bool keptValues = false);
  bool set(std::string_view key, SettingsValue value);
  /// Writes every value; on failure logs an error ending in `outcome` (what became of the change).
  bool save(const char* outcome = "the change stays in memory");

  std::filesystem::path m_filePath;
  SettingsValues m_values;
  /// Set when a bad file could not be copied aside: it is left untouched and writes are refused.
  bool m_keepBadFile = false;
  /// The data directory's lock; null when another running instance holds it: values are read, but
  /// nothing is written (each write returns false), so the other instance's writes are never lost.
  std::shared_ptr<DirectoryLock> m_lock;
  bool m_lockRefused = false;
  int m_failedWrites = 0;
};

}  // namespace kb
