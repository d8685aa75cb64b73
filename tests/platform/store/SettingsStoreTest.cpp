/*
 * Checks a typed key-value settings store through real files in temporary directories, from a
 * first start to damaged files, planted links, failed writes and the choice of directory. The
 * usual path is to write through one store, open a second on the same directory and compare what
 * it reads, so a value counts as saved only if it reached settings.json. LogCapture has to be
 * created before the call whose lines are counted, since many tests pin the exact number of log
 * lines. The float sweep skips the files and calls encodeSettings and decodeSettings directly. Two
 * tests change state that belongs to the whole process, the environment variables and the shared
 * store, and put it back before they end.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <vector>

#include "TempDir.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

using namespace kb;
using kb::test::FileSizeLimit;
using kb::test::readFile;
using kb::test::TempDir;
using kb::test::writeFile;
namespace fs = std::filesystem;

namespace {

// Every entry of a directory, by file name.
std::set<std::string> entries(const fs::path& dir) {
  // Lists one level only and does not follow links, so a symlink appears under its own name. The
  // set makes comparisons independent of the order in which the file system returns entries.
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Keys that would break a store that used keys as paths or pasted them into JSON by hand.
const std::vector<std::string>& awkwardKeys() {
  // Built once and returned by reference, so the writing and the reading loops index the same
  // eleven keys. The key with an embedded NUL needs its length spelled out (3 + 1 + 6 = 10);
  // without it the string would end at "nul".
  static const std::vector<std::string> keys = {
      "",
      " leading and trailing spaces ",
      "quote\"d and back\\slash",
      "../../outside/the/dir",
      "/absolute/path",
      "dir/settings.json",
      "line\nbreak\ttab",
      std::string("nul\0inside", 10),
      "\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87 \xf0\x9f\x8e\xae",  // Cyrillic word and a game controller emoji
      "{\"version\":2}",
      std::string(5000, 'k'),
  };
  return keys;
}

}  // namespace

// Opening creates the whole chain of missing directories but no settings file; reads that fall
// back to a default must not create one either. A missing file is the normal first start, so it
// must not log anything.
TEST(SettingsStore, FirstRunGivesDefaultsWithoutLoggingOrCreatingAFile) {
  TempDir tmp;
  LogCapture log;
  fs::path dir = tmp / "not/yet/there";
  auto store = SettingsStore::open(dir);
  EXPECT_TRUE(fs::is_directory(dir));
  EXPECT_EQ(store->filePath(), dir / "settings.json");
  EXPECT_EQ(store->getInt("HighScore", 7), 7);
  EXPECT_EQ(store->getFloat("MusicVolume", 0.8f), 0.8f);
  EXPECT_EQ(store->getString("Name", "Hero"), "Hero");
  EXPECT_FALSE(store->hasKey("HighScore"));
  EXPECT_TRUE(entries(dir).empty());
  EXPECT_TRUE(log.lines().empty()) << log.text();
}

TEST(SettingsStore, EachTypeRoundTripsUnderAwkwardKeysAcrossARestart) {
  TempDir tmp;
  LogCapture log;
  // The three value lists have 5, 10 and 7 members and are indexed modulo their length by the 11
  // keys, so each value is used at least once. With fewer than ten keys the last floats would
  // silently drop out of the test.
  const std::vector<int> ints = {0, -1, 1, INT_MIN, INT_MAX};
  // Values whose shortest decimal form as a double is not the float's: a naive writer loses them.
  const std::vector<float> floats = {0.1f,
                                     -0.0f,
                                     1.0f / 3.0f,
                                     3.14159274f,
                                     std::nextafter(1.0f, 2.0f),
                                     FLT_MIN,
                                     std::numeric_limits<float>::denorm_min(),
                                     FLT_MAX,
                                     -FLT_MAX,
                                     16777217.0f};
  const std::vector<std::string> texts = {"",
                                          "plain",
                                          "quote \" back \\ slash / brace }",
                                          "two\nlines",
                                          std::string("a\0b", 3),
                                          "\xe2\x82\xac \xf0\x9f\x91\x8a",
                                          std::string(100000, 'x')};
  {
    auto store = SettingsStore::open(tmp.path());
    const auto& keys = awkwardKeys();
    // The prefixes i, f and t keep the three types apart. Without them the second set on a key
    // would replace the first, because a key holds one value of one type.
    for (std::size_t i = 0; i < keys.size(); ++i) {
      ASSERT_TRUE(store->setInt("i" + keys[i], ints[i % ints.size()]));
      ASSERT_TRUE(store->setFloat("f" + keys[i], floats[i % floats.size()]));
      ASSERT_TRUE(store->setString("t" + keys[i], texts[i % texts.size()]));
    }
  }
  // Keys are data: nothing but the settings file appears, wherever a key seems to point.
  EXPECT_EQ(entries(tmp.path()), std::set<std::string>{"settings.json"});

  auto store = SettingsStore::open(tmp.path());
  const auto& keys = awkwardKeys();
  // Eleven keys times three types gives 33 entries; a smaller number would mean that two awkward
  // keys were folded into one.
  EXPECT_EQ(store->size(), 3 * keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE("key #" + std::to_string(i));
    // The defaults 42, 42.0 and "?" occur in none of the value lists, so a lost key cannot pass as
    // a correct read.
    EXPECT_EQ(store->getInt("i" + keys[i], 42), ints[i % ints.size()]);
    float f = store->getFloat("f" + keys[i], 42.0f);
    float want = floats[i % floats.size()];
    // Bit-exact, so -0.0 and the last bit of the mantissa count.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(f), std::bit_cast<std::uint32_t>(want)) << f << " != " << want;
    EXPECT_EQ(store->getString("t" + keys[i], "?"), texts[i % texts.size()]);
  }
  EXPECT_TRUE(log.lines().empty()) << log.text();
}

// Walks float bit patterns from zero up to, but not including, 0x7F800000, which is infinity. The
// step of 126991 lands about 66 times in each exponent's range of 2^23 patterns, giving 16845
// steps and 50535 values.
TEST(SettingsFile, FloatsAcrossEveryExponentDecodeToTheSameBits) {
  SettingsValues values;
  std::vector<std::uint32_t> written;
  // A spread over every exponent, each with its neighbour and its negative: where decimal printing
  // goes wrong. The store writes exactly this text, so the file path is covered by the test above.
  for (std::uint32_t bits = 0; bits < 0x7F800000u; bits += 0x0001F00Fu) {
    // The first round yields +0, the smallest denormal and -0. The last step stops well short of
    // infinity, so its neighbour is still finite and can be encoded.
    for (std::uint32_t b : {bits, bits + 1, bits | 0x80000000u}) {
      float f;
      std::memcpy(&f, &b, sizeof f);
      // The key takes the current length of written before the push, so entry "f0" belongs to
      // written[0], "f1" to written[1] and so on. The check loop below rebuilds the keys from that
      // index.
      values.emplace(std::string("f").append(std::to_string(written.size())), f);
      written.push_back(b);
    }
  }
  std::optional<std::string> text = encodeSettings(values);
  ASSERT_TRUE(text);
  SettingsDecodeResult decoded = decodeSettings(*text);
  ASSERT_TRUE(decoded.ok()) << decoded.error;
  ASSERT_EQ(decoded.values.size(), written.size());
  for (std::size_t i = 0; i < written.size(); ++i) {
    // Gives null if the decoder produced another type, for instance an int for a float that has no
    // fraction.
    const float* f = std::get_if<float>(&decoded.values.at(std::string("f").append(std::to_string(i))));
    ASSERT_NE(f, nullptr);
    std::uint32_t got;
    std::memcpy(&got, f, sizeof got);
    // Compares bits, since == would accept -0.0 for 0.0. ASSERT stops at the first mismatch
    // instead of printing up to fifty thousand of them.
    ASSERT_EQ(got, written[i]) << "float bits " << std::hex << written[i];
  }
}

// Values are never converted between types: the text "12" is not read as the int 12, nor the int 3
// as 3.0. A read of the wrong type acts like a read of a missing key and gives the caller's
// default.
TEST(SettingsStore, AValueIsReadOnlyAsTheTypeItWasStoredAs) {
  TempDir tmp;
  auto store = SettingsStore::open(tmp.path());
  ASSERT_TRUE(store->setInt("n", 3));
  ASSERT_TRUE(store->setFloat("x", 1.0f));
  ASSERT_TRUE(store->setString("s", "12"));

  struct Case {
    const char* key;
    int asInt;
    float asFloat;
    std::string asString;
  };
  // Defaults are -1, -1.0 and "dflt": a mismatched read must give exactly those.
  const Case cases[] = {
      {"n", 3, -1.0f, "dflt"},
      {"x", -1, 1.0f, "dflt"},
      {"s", -1, -1.0f, "12"},
      {"absent", -1, -1.0f, "dflt"},
  };
  // The first pass reads the store that took the values, the second a store loaded from the file,
  // so the type has to survive on disk as well. This matters most for 1.0, which must not come
  // back as an int.
  for (int restart = 0; restart < 2; ++restart) {
    // The new store is opened before the assignment releases the old one, so this works only
    // because each set has already written the file; nothing may be left for the destructor to
    // save.
    if (restart) store = SettingsStore::open(tmp.path());
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.key) + (restart ? " after restart" : ""));
      EXPECT_EQ(store->getInt(c.key, -1), c.asInt);
      EXPECT_EQ(store->getFloat(c.key, -1.0f), c.asFloat);
      EXPECT_EQ(store->getString(c.key, "dflt"), c.asString);
      // hasKey ignores the type: it is true even where two of the three getters return their
      // defaults.
      EXPECT_EQ(store->hasKey(c.key), std::string(c.key) != "absent");
    }
  }

  // Setting another type replaces the value; the key never holds two.
  ASSERT_TRUE(store->setFloat("n", 2.5f));
  // The old int 3 must be gone, not merely hidden behind the new float. The size of 3 after the
  // restart confirms that the key was not left in two tables.
  EXPECT_EQ(store->getInt("n", -1), -1);
  EXPECT_EQ(store->getFloat("n", -1.0f), 2.5f);
  store = SettingsStore::open(tmp.path());
  EXPECT_EQ(store->getInt("n", -1), -1);
  EXPECT_EQ(store->getFloat("n", -1.0f), 2.5f);
  EXPECT_EQ(store->size(), 3u);
}

TEST(SettingsStore, DeletesPersist) {
  TempDir tmp;
  auto store = SettingsStore::open(tmp.path());
  for (const char* k : {"a", "b", "c"}) ASSERT_TRUE(store->setInt(k, 1));
  ASSERT_TRUE(store->deleteKey("b"));
  // Deleting a key that does not exist counts as success, so callers need not ask hasKey first.
  EXPECT_TRUE(store->deleteKey("never set"));
  store = SettingsStore::open(tmp.path());
  EXPECT_TRUE(store->hasKey("a"));
  EXPECT_FALSE(store->hasKey("b"));
  EXPECT_EQ(store->getInt("b", 9), 9);
  EXPECT_TRUE(store->hasKey("c"));

  ASSERT_TRUE(store->deleteAll());
  EXPECT_EQ(store->size(), 0u);
  // Reopening shows that deleteAll reached the disk; otherwise "a" and "c" would return at the
  // next start.
  store = SettingsStore::open(tmp.path());
  EXPECT_EQ(store->size(), 0u);
  EXPECT_FALSE(store->hasKey("a"));
}

// The file is read when the store opens and not again by the getters. The planted file says 1
// where memory says 1200, so a getter that went back to disk would be caught.
TEST(SettingsStore, ReadsComeFromMemoryNotFromTheFile) {
  TempDir tmp;
  auto store = SettingsStore::open(tmp.path());
  ASSERT_TRUE(store->setInt("HighScore", 1200));
  ASSERT_TRUE(store->setString("Name", "Axel"));
  // Another hand changing or removing the file afterwards is not seen by reads.
  writeFile(tmp / "settings.json", R"({"version":1,"ints":{"HighScore":1},"floats":{},"texts":{}})");
  EXPECT_EQ(store->getInt("HighScore"), 1200);
  fs::remove(tmp / "settings.json");
  EXPECT_EQ(store->getInt("HighScore"), 1200);
  EXPECT_EQ(store->getString("Name"), "Axel");
}

TEST(SettingsStore, TheFileIsTheDocumentedJsonObject) {
  TempDir tmp;
  auto store = SettingsStore::open(tmp.path());
  ASSERT_TRUE(store->setInt("Level", 2));
  ASSERT_TRUE(store->setFloat("Volume", 0.5f));
  ASSERT_TRUE(store->setString("Lang", "en"));
  // Decoding first gives a readable parse error if the text is not valid; the byte comparison
  // after it pins the layout.
  SettingsDecodeResult decoded = decodeSettings(readFile(tmp / "settings.json"));
  ASSERT_TRUE(decoded.ok()) << decoded.error;
  // Pins the exact bytes: tables in alphabetical order with version last, two-space indentation
  // and a final newline. Any change to the writer's formatting shows up here even if the file
  // would still load.
  EXPECT_EQ(readFile(tmp / "settings.json"),
            "{\n  \"floats\": {\n    \"Volume\": 0.5\n  },\n  \"ints\": {\n    \"Level\": 2\n  },\n"
            "  \"texts\": {\n    \"Lang\": \"en\"\n  },\n  \"version\": 1\n}\n");
  // A hand-written file in the same format, with an integer where a float is expected, loads.
  writeFile(tmp / "settings.json", R"({"version":1,"ints":{"a":-5},"floats":{"b":3},"texts":{"c":"x"}})");
  LogCapture log;
  // The integer 3 in the floats table must load as 3.0 without a warning. The table a value stands
  // in decides its type, not the way the number is written.
  store = SettingsStore::open(tmp.path());
  EXPECT_EQ(store->getInt("a"), -5);
  EXPECT_EQ(store->getFloat("b"), 3.0f);
  EXPECT_EQ(store->getString("c"), "x");
  EXPECT_TRUE(log.lines().empty()) << log.text();
}

// [SECTION] Corrupt files

struct BrokenFile {
  // Also serves as the suffix of the generated test name, so it has to be unique and made of
  // letters and digits.
  const char* name;
  // A std::string rather than a C string, because some cases contain NUL bytes.
  std::string bytes;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in place
// of a dump of the object's raw bytes.
void PrintTo(const BrokenFile& f, std::ostream* os) { *os << f.name; }

class SettingsStoreCorrupt : public ::testing::TestWithParam<BrokenFile> {};

// Covers files refused as a whole: nothing is salvaged, the original bytes go to a numbered copy,
// and the store starts empty. One warning has to name both the bad file and its copy, so that a
// player can find the saved bytes.
TEST_P(SettingsStoreCorrupt, LogsOneWarningKeepsACopyAndStartsFromDefaults) {
  TempDir tmp;
  const BrokenFile& broken = GetParam();
  writeFile(tmp / "settings.json", broken.bytes);

  LogCapture log;
  auto store = SettingsStore::open(tmp.path());
  ASSERT_EQ(log.lines().size(), 1u) << log.text();
  EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
  EXPECT_EQ(log.count((tmp / "settings.json").string()), 1) << log.text();
  EXPECT_EQ(log.count("settings.json.corrupt-1"), 1) << log.text();
  EXPECT_EQ(readFile(tmp / "settings.json.corrupt-1"), broken.bytes);
  EXPECT_EQ(store->size(), 0u);
  EXPECT_EQ(store->getInt("HighScore", 5), 5);

  // The store goes on working, and the next start is clean.
  ASSERT_TRUE(store->setInt("HighScore", 6));
  // Clears the warning from the first open, so that the check below sees only what the second open
  // logs.
  log.clear();
  store = SettingsStore::open(tmp.path());
  EXPECT_EQ(store->getInt("HighScore", 5), 6);
  EXPECT_TRUE(log.lines().empty()) << log.text();
  // A clean start must leave the earlier copy alone, since it is now the only place that still
  // holds the old bytes.
  EXPECT_EQ(readFile(tmp / "settings.json.corrupt-1"), broken.bytes);
}

// The base for the truncated and extended cases. Its first 40 bytes end inside the name "floats",
// after a complete HighScore of 900, yet the test expects the default 5: a file that does not
// parse gives up nothing, not even entries that look whole.
std::string validFile() {
  return R"({"version":1,"ints":{"HighScore":900},"floats":{"Volume":0.25},"texts":{"Name":"Axel"}})";
}

std::string binaryJunk() {
  std::string s;
  // Gives the same bytes on each run, starting 13, 180, 91. As 167 is odd, the sequence passes
  // through all 256 byte values before it repeats, so 512 bytes contain each value exactly twice.
  for (int i = 0; i < 512; ++i) s += static_cast<char>((i * 167 + 13) & 0xFF);
  return s;
}

// The cases fall into three kinds: text that is not strict JSON (comments and trailing text
// included), JSON whose top level is not an object, and objects whose version is missing or is not
// the integer 1. The last kind is refused whole even though its tables are well formed, because
// the meaning of the tables depends on the version.
INSTANTIATE_TEST_SUITE_P(
    BrokenFiles, SettingsStoreCorrupt,
    ::testing::Values(BrokenFile{"Empty", ""}, BrokenFile{"TruncatedHalfway", validFile().substr(0, 40)},
                      BrokenFile{"TruncatedLastBrace", validFile().substr(0, validFile().size() - 1)},
                      BrokenFile{"BinaryJunk", binaryJunk()}, BrokenFile{"NulBytes", std::string(64, '\0')},
                      BrokenFile{"TrailingGarbage", validFile() + " x"},
                      BrokenFile{"TwoObjects", validFile() + validFile()}, BrokenFile{"Array", "[1,2,3]"},
                      BrokenFile{"Null", "null"}, BrokenFile{"Comment", "// settings\n" + validFile()},
                      BrokenFile{"NoVersion", R"({"ints":{},"floats":{},"texts":{}})"},
                      BrokenFile{"VersionTwo", R"({"version":2,"ints":{},"floats":{},"texts":{}})"},
                      BrokenFile{"VersionAsText", R"({"version":"1","ints":{},"floats":{},"texts":{}})"},
                      BrokenFile{"VersionFloat", R"({"version":1.5,"ints":{},"floats":{},"texts":{}})"},
                      BrokenFile{"InvalidUtf8",
                                 "{\"version\":1,\"ints\":{},\"floats\":{},\"texts\":{\"a\":\"\xff\xfe\"}}"}),
    [](const ::testing::TestParamInfo<BrokenFile>& info) { return std::string(info.param.name); });

// A file that reads as a settings file but holds entries that do not: each bad entry costs itself
// only. The player's balance, reached level and bought fighters beside it are kept.
struct DamagedEntry {
  const char* name;
  // Pasted straight after the last good entry, so a non-empty value must begin with a comma. The
  // same holds for the three fields below.
  const char* ints;    // extra members of the "ints" table (after the good ones)
  const char* floats;  // of the "floats" table
  const char* texts;   // of the "texts" table
  const char* extra;   // extra top-level members, or a replacement of a whole table
  const char* reason;  // what the one dropped-entry line says
};

void PrintTo(const DamagedEntry& d, std::ostream* os) { *os << d.name; }

class SettingsStoreDamagedEntry : public ::testing::TestWithParam<DamagedEntry> {};

// Unlike a file that does not parse, this one is kept except for the bad entry. The copy is still
// made, because the next write would otherwise erase the dropped entry for good.
TEST_P(SettingsStoreDamagedEntry, DropsOnlyTheBadEntryWithOneLineAndKeepsACopy) {
  TempDir tmp;
  const DamagedEntry& d = GetParam();
  // fmt turns doubled braces into single ones and fills each plain {} from the arguments, so
  // keyMap becomes the text "{}". With ints set to ,"a":1.5 the first table ends in
  // "boughtFighter_Mei":1,"a":1.5}.
  const std::string bytes =
      fmt::format(R"({{"version":1,"ints":{{"Diamond":120,"levelReach":7,"boughtFighter_Mei":1{}}},)"
                  R"("floats":{{"volumeMusic":0.25{}}},"texts":{{"keyMap":"{{}}"{}}}{}}})",
                  d.ints, d.floats, d.texts, d.extra);
  writeFile(tmp / "settings.json", bytes);

  LogCapture log;
  auto store = SettingsStore::open(tmp.path());
  EXPECT_EQ(store->getInt("Diamond"), 120) << log.text();
  EXPECT_EQ(store->getInt("levelReach"), 7);
  EXPECT_EQ(store->getInt("boughtFighter_Mei"), 1);
  EXPECT_EQ(store->getFloat("volumeMusic"), 0.25f);
  EXPECT_EQ(store->getString("keyMap"), "{}");
  // One line for the dropped entry, one for the copy kept of the whole file.
  ASSERT_EQ(log.lines().size(), 2u) << log.text();
  EXPECT_EQ(log.count("dropped an entry that cannot be read"), 1) << log.text();
  EXPECT_EQ(log.count(d.reason), 1) << log.text();
  EXPECT_EQ(log.count("kept a copy as settings.json.corrupt-1, keeping the entries that read"), 1)
      << log.text();
  EXPECT_EQ(readFile(tmp / "settings.json.corrupt-1"), bytes);

  // The next write keeps every good value; the next start is clean.
  ASSERT_TRUE(store->setInt("Diamond", 121));
  log.clear();
  store = SettingsStore::open(tmp.path());
  EXPECT_TRUE(log.lines().empty()) << log.text();
  EXPECT_EQ(store->getInt("Diamond"), 121);
  EXPECT_EQ(store->getInt("levelReach"), 7);
  EXPECT_EQ(store->getInt("boughtFighter_Mei"), 1);
  EXPECT_EQ(store->getFloat("volumeMusic"), 0.25f);
}

// The numeric cases sit just past what the types hold: 3000000000 exceeds INT_MAX (2147483647),
// -2147483649 is one below INT_MIN, and 1e39 is above the largest float, about 3.4e38. They must
// be dropped rather than wrapped or clamped. The control-byte case expects the key in escaped
// form, so a file cannot send terminal codes through the log.
INSTANTIATE_TEST_SUITE_P(
    DamagedEntries, SettingsStoreDamagedEntry,
    ::testing::Values(
        DamagedEntry{"IntIsText", R"(,"a":"1")", "", "", "", R"(ints["a"] has the wrong type)"},
        DamagedEntry{"IntIsFraction", R"(,"a":1.5)", "", "", "", R"(ints["a"] has the wrong type)"},
        DamagedEntry{"IntTooLarge", R"(,"a":3000000000)", "", "", "", R"(ints["a"] has the wrong type)"},
        DamagedEntry{"IntTooSmall", R"(,"a":-2147483649)", "", "", "", R"(ints["a"] has the wrong type)"},
        DamagedEntry{"IntInExponent", R"(,"a":3e9)", "", "", "", R"(ints["a"] has the wrong type)"},
        DamagedEntry{"FloatIsBool", "", R"(,"a":true)", "", "", R"(floats["a"] has the wrong type)"},
        DamagedEntry{"FloatIsNull", "", R"(,"a":null)", "", "", R"(floats["a"] has the wrong type)"},
        DamagedEntry{"FloatBeyondRange", "", R"(,"volumeVoice":1e39)", "", "",
                     R"(floats["volumeVoice"] has the wrong type)"},
        DamagedEntry{"TextIsNumber", "", "", R"(,"a":3)", "", R"(texts["a"] has the wrong type)"},
        DamagedEntry{"TextIsObject", "", "", R"(,"a":{})", "", R"(texts["a"] has the wrong type)"},
        DamagedEntry{"KeyInTwoTables", R"(,"a":1)", R"(,"a":1.0)", "", "",
                     R"(key "a" appears in more than one table)"},
        DamagedEntry{"UnknownMember", "", "", "", R"(,"extra":{})", R"(unknown member "extra")"},
        DamagedEntry{"ControlBytesInAKey", "", "", R"(,"a\u001b[31m":5)", "",
                     R"(texts["a\x1b[31m"] has the wrong type)"}),
    [](const ::testing::TestParamInfo<DamagedEntry>& info) { return std::string(info.param.name); });

// A table that is absent or has the wrong JSON type is reported like a single bad entry, and the
// other tables still load. The two log lines are the reason and the note about the copy.
TEST(SettingsStore, AMissingOrBrokenTableCostsThatTableOnly) {
  for (const auto& [bytes, reason] : std::vector<std::pair<std::string, std::string>>{
           {R"({"version":1,"ints":{"Diamond":5},"floats":{}})", R"(member "texts" is missing)"},
           {R"({"version":1,"ints":{"Diamond":5},"floats":[],"texts":{}})",
            R"(member "floats" is not an object)"}}) {
    SCOPED_TRACE(bytes);
    // A new directory for each round, so one case's settings file and copy cannot affect the next.
    TempDir tmp;
    writeFile(tmp / "settings.json", bytes);
    LogCapture log;
    auto store = SettingsStore::open(tmp.path());
    EXPECT_EQ(store->getInt("Diamond"), 5);
    EXPECT_EQ(log.count(reason), 1) << log.text();
    EXPECT_EQ(log.lines().size(), 2u) << log.text();
  }
}

TEST(SettingsStore, ADeeplyNestedValueIsDroppedWithoutCrashing) {
  TempDir tmp;
  // One hundred thousand nested arrays would exhaust the stack of a parser or destructor that
  // recurses once per level. The value is used twice, as a known text entry and as an unknown
  // top-level member, hence the two dropped entries expected below.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  writeFile(tmp / "settings.json", R"({"version":1,"ints":{"Diamond":3},"floats":{},"texts":{"keyMap":)" +
                                       deep + R"(},"extra":)" + deep + "}");
  LogCapture log;
  auto store = SettingsStore::open(tmp.path());
  EXPECT_EQ(store->getInt("Diamond"), 3);
  EXPECT_FALSE(store->hasKey("keyMap"));
  // Cuts the failure message to 2000 characters, in case the log repeats the huge value.
  EXPECT_EQ(log.count("dropped an entry"), 2) << log.text().substr(0, 2000);
}

TEST(SettingsStore, ThousandsOfBadEntriesAreAFewLines) {
  TempDir tmp;
  std::string ints = R"("Diamond":9)";
  for (int i = 0; i < 5000; ++i) ints += fmt::format(R"(,"bad{}":"x")", i);
  writeFile(tmp / "settings.json", R"({"version":1,"ints":{)" + ints + R"(},"floats":{},"texts":{}})");
  LogCapture log;
  auto store = SettingsStore::open(tmp.path());
  EXPECT_EQ(store->getInt("Diamond"), 9);
  EXPECT_EQ(store->size(), 1u);
  // The log is capped: one line for each reported reason, one that sums up the rest and one for
  // the copy.
  EXPECT_EQ(log.lines().size(), kMaxDroppedReasons + 2) << log.text();
  // 5000 bad entries less 4980 leaves 20 reported one by one. The number is written out, so it has
  // to change together with kMaxDroppedReasons.
  EXPECT_EQ(log.count("dropped 4980 more entries"), 1) << log.text();
}

// Each round overwrites settings.json with different junk in the same directory, so the copy
// number has to move on from 1 to 3.
TEST(SettingsStore, EachCorruptFileGetsItsOwnCopy) {
  TempDir tmp;
  for (int n = 1; n <= 3; ++n) {
    std::string junk = "junk number " + std::to_string(n);
    writeFile(tmp / "settings.json", junk);
    LogCapture log;
    auto store = SettingsStore::open(tmp.path());
    EXPECT_EQ(log.count("settings.json.corrupt-" + std::to_string(n)), 1) << log.text();
  }
  // Read back only after all three rounds, so a later copy that overwrote an earlier one would be
  // noticed.
  for (int n = 1; n <= 3; ++n)
    EXPECT_EQ(readFile(tmp / ("settings.json.corrupt-" + std::to_string(n))),
              "junk number " + std::to_string(n));
}

TEST(SettingsStore, TheSameBadFileIsCopiedOnceHoweverOftenTheGameStarts) {
  TempDir tmp;
  std::string junk(100000, 'j');
  junk += " not json";  // appended: GCC 12 at -O3 warns falsely on a literal added to a temporary
  writeFile(tmp / "settings.json", junk);
  // The bad file stays in place because no launch writes anything. Each open must recognise that
  // corrupt-1 already holds the same bytes and name it again; otherwise every start would add
  // another copy of 100 kB.
  for (int launch = 0; launch < 5; ++launch) {
    LogCapture log;
    auto store = SettingsStore::open(tmp.path());  // each launch ends before its first write
    ASSERT_EQ(log.lines().size(), 1u) << log.text();
    EXPECT_EQ(log.count("settings.json.corrupt-1"), 1) << log.text();
  }
  EXPECT_EQ(entries(tmp.path()), (std::set<std::string>{"settings.json", "settings.json.corrupt-1"}));
  EXPECT_EQ(readFile(tmp / "settings.json.corrupt-1"), junk);
}

TEST(SettingsStore, PastTheCapOfCopiesABadFileIsLeftUntouchedAndNothingIsWritten) {
  TempDir tmp;
  // Fills all eight copy slots with contents that differ from the ninth bad file, so none of them
  // can pass as an existing copy of it.
  for (int n = 1; n <= 8; ++n)
    writeFile(tmp / std::string("settings.json.corrupt-").append(std::to_string(n)),
              std::string("old ").append(std::to_string(n)));
  writeFile(tmp / "settings.json", "a ninth bad file");
  LogCapture log;
  auto store = SettingsStore::open(tmp.path());
  EXPECT_EQ(log.count("left untouched"), 1) << log.text();
  // With no copy made, settings.json is the only holder of those bytes, so the store refuses to
  // replace it and reports failure.
  EXPECT_FALSE(store->setInt("HighScore", 1));
  EXPECT_EQ(readFile(tmp / "settings.json"), "a ninth bad file");
  // Eight copies plus settings.json: neither a ninth copy nor a leftover temporary file.
  EXPECT_EQ(entries(tmp.path()).size(), 9u);
}

// [SECTION] Links and planted files in a shared data directory

TEST(SettingsStore, PlantedLinksAreNeverWrittenThrough) {
  TempDir tmp, elsewhere;
  const fs::path victim = elsewhere / "victim.txt";
  writeFile(victim, "precious");
  // The names the store writes through: the old fixed temporary name, and a copy of a bad file.
  fs::create_symlink(victim, tmp / "settings.json.tmp");
  // A dangling link still occupies its name, although a check that follows links would call the
  // name free. The store must pass over it to corrupt-2, since creating a file through the link
  // would write into the other directory.
  fs::create_symlink(elsewhere / "not-yet-there", tmp / "settings.json.corrupt-1");
  writeFile(tmp / "settings.json", "not json");

  LogCapture log;
  auto store = SettingsStore::open(tmp.path());
  EXPECT_EQ(log.count("settings.json.corrupt-2"), 1) << log.text();
  // The first write replaces the bad file and the second a file written by the store itself, so
  // both situations are tried with the links in place.
  ASSERT_TRUE(store->setInt("HighScore", 7));
  ASSERT_TRUE(store->setInt("HighScore", 8));

  EXPECT_EQ(readFile(victim), "precious");
  EXPECT_FALSE(fs::exists(elsewhere / "not-yet-there")) << "a dangling link's target is never created";
  EXPECT_EQ(readFile(tmp / "settings.json.corrupt-2"), "not json");
  // symlink_status does not follow links, so a settings.json that had turned into a link would
  // fail here even if its target were a regular file.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(tmp / "settings.json")));
  EXPECT_EQ(SettingsStore::open(tmp.path())->getInt("HighScore"), 8);
}

TEST(SettingsStore, AFifoInPlaceOfTheFileNeitherHangsNorIsWritten) {
  TempDir tmp;
  ASSERT_EQ(::mkfifo((tmp / "settings.json").c_str(), 0600), 0);
  LogCapture log;
  auto store = SettingsStore::open(tmp.path());  // a blocking open would never return
  // A FIFO has no stored bytes to preserve, so no copy is possible, and the store then treats the
  // path as one it must not replace.
  EXPECT_EQ(log.count("no copy could be kept (not a regular file)"), 1) << log.text();
  EXPECT_FALSE(store->setInt("HighScore", 1));
  EXPECT_EQ(fs::symlink_status(tmp / "settings.json").type(), fs::file_type::fifo);
}

// Opening clears leftover temporaries by name. The two that go have six characters after "tmp-",
// while the one that stays has seven. Removing the symlink must delete the link and not its
// target.
TEST(SettingsStore, TemporaryFilesLeftByAKilledWriterAreRemovedAtOpen) {
  TempDir tmp, elsewhere;
  const fs::path victim = elsewhere / "victim.txt";
  writeFile(victim, "precious");
  writeFile(tmp / "settings.json.tmp-a1b2c3", "half a file");
  fs::create_symlink(victim, tmp / "settings.json.tmp-zzzzzz");
  writeFile(tmp / "settings.json.tmp-notmine", "kept: not a temporary name");
  auto store = SettingsStore::open(tmp.path());
  EXPECT_EQ(entries(tmp.path()), std::set<std::string>{"settings.json.tmp-notmine"});
  EXPECT_EQ(readFile(victim), "precious");
}

TEST(SettingsStore, AnUnreadableSettingsPathIsLeftAloneAndWritesReportFailure) {
  TempDir tmp;
  // A directory where the file should be: it cannot be read, copied or replaced.
  fs::create_directory(tmp / "settings.json");
  // Makes the directory non-empty, so a store that cleared the path to make room for its file
  // would visibly lose something.
  writeFile(tmp / "settings.json" / "keep-me", "x");
  LogCapture log;
  auto store = SettingsStore::open(tmp.path());
  ASSERT_EQ(log.lines().size(), 1u) << log.text();
  EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
  EXPECT_TRUE(log.contains("settings.json")) << log.text();
  log.clear();
  // The set reports failure because nothing was saved, yet the next read returns 1: the value
  // stays usable for the rest of the session.
  EXPECT_FALSE(store->setInt("a", 1));
  EXPECT_EQ(store->getInt("a"), 1);
  EXPECT_EQ(log.countAtLeast(LogLevel::Error), 1) << log.text();
  EXPECT_EQ(readFile(tmp / "settings.json" / "keep-me"), "x");
}

// The file holds a perfectly good score of 900 that cannot be read just now. Treating it as absent
// and writing defaults over it would lose the score, so writes must fail until the file can be
// read or copied.
TEST(SettingsStore, AFileThatCannotBeReadOrCopiedIsNeverOverwritten) {
  TempDir tmp;
  const std::string saved = R"({"version":1,"ints":{"HighScore":900},"floats":{},"texts":{}})";
  writeFile(tmp / "settings.json", saved);
  fs::permissions(tmp / "settings.json", fs::perms::none);
  // Root bypasses permission bits, so the premise is tested rather than assumed, and the test is
  // skipped where the file is still readable.
  if (::access((tmp / "settings.json").c_str(), R_OK) == 0)
    GTEST_SKIP() << "running as a user who reads any file (root); the directory case above covers this";
  LogCapture log;
  auto store = SettingsStore::open(tmp.path());
  ASSERT_EQ(log.lines().size(), 1u) << log.text();
  EXPECT_TRUE(log.contains("no copy could be kept")) << log.text();
  EXPECT_FALSE(store->setInt("HighScore", 1));
  EXPECT_EQ(store->getInt("HighScore"), 1);
  // Gives read permission back so that the test itself can compare the contents.
  fs::permissions(tmp / "settings.json", fs::perms::owner_read);
  EXPECT_EQ(readFile(tmp / "settings.json"), saved);
}

// [SECTION] Write failures

TEST(SettingsStore, AFailedWriteKeepsTheValueInMemoryAndTheOldFileOnDisk) {
  TempDir tmp;
  auto store = SettingsStore::open(tmp.path());
  ASSERT_TRUE(store->setInt("HighScore", 100));
  const std::string before = readFile(tmp / "settings.json");

  // A file size limit makes every write of the temporary file fail, even for root.
  {
    // The limit lasts only as long as this block. It has to end before the later setInt, which is
    // expected to succeed.
    FileSizeLimit limit(8);
    LogCapture log;
    EXPECT_FALSE(store->setInt("HighScore", 200));
    EXPECT_FALSE(store->setString("Name", "Blaze"));
    ASSERT_EQ(log.lines().size(), 2u) << log.text();
    EXPECT_EQ(log.countAtLeast(LogLevel::Error), 2);
    EXPECT_EQ(log.count((tmp / "settings.json").string()), 2) << log.text();
  }
  // Memory and disk now differ on purpose: this store says 200, while a fresh one opened on the
  // same directory still says 100.
  EXPECT_EQ(store->getInt("HighScore"), 200);
  EXPECT_EQ(store->getString("Name"), "Blaze");
  EXPECT_EQ(readFile(tmp / "settings.json"), before);
  EXPECT_EQ(entries(tmp.path()), std::set<std::string>{"settings.json"}) << "failed temporaries are removed";
  EXPECT_EQ(SettingsStore::open(tmp.path())->getInt("HighScore"), 100);

  // Once writing works again, the next write carries the earlier change too.
  EXPECT_TRUE(store->setInt("Level", 3));
  auto reopened = SettingsStore::open(tmp.path());
  EXPECT_EQ(reopened->getInt("HighScore"), 200);
  EXPECT_EQ(reopened->getString("Name"), "Blaze");
  EXPECT_EQ(reopened->getInt("Level"), 3);
}

// A purchase has to lower the balance and record the item together; a crash or a full disk between
// two separate writes could keep one without the other.
TEST(SettingsStore, SetAllLandsEveryKeyInOneWriteOrNone) {
  TempDir tmp;
  auto store = SettingsStore::open(tmp.path());
  ASSERT_TRUE(store->setAll({{"Diamond", 100}, {"boughtHero", 1}}));
  // std::nullopt deletes a key, so one call can change, add and remove entries of different types.
  ASSERT_TRUE(store->setAll(
      {{"Diamond", 70}, {"boughtMei", 1}, {"boughtHero", std::nullopt}, {"Name", std::string("Mei")}}));
  auto reopened = SettingsStore::open(tmp.path());
  EXPECT_EQ(reopened->getInt("Diamond"), 70);
  EXPECT_EQ(reopened->getInt("boughtMei"), 1);
  EXPECT_FALSE(reopened->hasKey("boughtHero"));
  EXPECT_EQ(reopened->getString("Name"), "Mei");

  // A failed write changes nothing, in memory either, and is counted.
  const std::string before = readFile(tmp / "settings.json");
  {
    FileSizeLimit limit(8);
    LogCapture log;
    // Diamond is listed twice to test the rollback. If old values were saved item by item (70,
    // then 40) and restored in that same order, the key would end at 40; the check below demands
    // 70.
    EXPECT_FALSE(
        store->setAll({{"Diamond", 40}, {"boughtRika", 1}, {"Name", std::nullopt}, {"Diamond", 39}}));
    ASSERT_EQ(log.lines().size(), 1u) << log.text();
    EXPECT_EQ(log.countAtLeast(LogLevel::Error), 1);
    EXPECT_EQ(log.count("nothing of this change is kept"), 1) << log.text();
  }
  EXPECT_EQ(store->failedWrites(), 1);
  EXPECT_EQ(store->getInt("Diamond"), 70);
  EXPECT_FALSE(store->hasKey("boughtRika"));
  EXPECT_EQ(store->getString("Name"), "Mei");
  EXPECT_EQ(readFile(tmp / "settings.json"), before);

  // Kept in memory on request: the file stays as it was, and both keys reach it together with the
  // next write that succeeds.
  {
    FileSizeLimit limit(8);
    LogCapture log;
    // With keepOnFailure the batch behaves like a failed single set: it returns false and counts
    // as a failed write, but the new values remain in memory.
    EXPECT_FALSE(store->setAll({{"currentLevel", 5}, {"levelReach", 5}}, /*keepOnFailure=*/true));
    EXPECT_EQ(log.count("the change stays in memory"), 1) << log.text();
  }
  EXPECT_EQ(store->getInt("currentLevel"), 5);
  EXPECT_EQ(store->getInt("levelReach"), 5);
  EXPECT_EQ(readFile(tmp / "settings.json"), before);
  EXPECT_EQ(store->failedWrites(), 2);
  ASSERT_TRUE(store->setInt("Other", 1));
  EXPECT_EQ(SettingsStore::open(tmp.path())->getInt("levelReach"), 5);
  // Removes the keys of this section again, which leaves Diamond at 70 for the refusal checks
  // below.
  ASSERT_TRUE(
      store->setAll({{"currentLevel", std::nullopt}, {"levelReach", std::nullopt}, {"Other", std::nullopt}}));

  // One value the store refuses refuses them all, before anything is written.
  LogCapture log;
  // In each of the three calls the valid Diamond comes first, so a store that applied items while
  // checking them would be left with 1 instead of 70.
  EXPECT_FALSE(store->setAll({{"Diamond", 1}, {"volume", std::numeric_limits<float>::infinity()}}));
  EXPECT_FALSE(store->setAll({{"Diamond", 1}, {std::string("bad\xff"), 1}}));
  EXPECT_FALSE(store->setAll({{"Diamond", 1}, {"Name", std::string("bad\xfe")}}));
  EXPECT_EQ(log.count("nothing stored"), 3) << log.text();
  EXPECT_EQ(store->getInt("Diamond"), 70);
  // Still 2: a refused value never reaches the disk, so it is not counted as a failed write.
  EXPECT_EQ(store->failedWrites(), 2);
}

TEST(SettingsStore, AReadOnlyDirectoryFailsWritesWithAnError) {
  TempDir tmp;
  {
    auto store = SettingsStore::open(tmp.path());
    ASSERT_TRUE(store->setInt("HighScore", 100));
  }
  // Read and search permission let the existing file be opened, but without write permission no
  // new file can be created in the directory, so saving fails while loading works.
  fs::permissions(tmp.path(), fs::perms::owner_read | fs::perms::owner_exec);
  if (::access(tmp.path().c_str(), W_OK) == 0)
    GTEST_SKIP() << "running as a user who can write a read-only directory (root); the test above "
                    "covers write failures by other means";
  auto store = SettingsStore::open(tmp.path());
  // Started after the open, so only the line logged by the failing set is counted.
  LogCapture log;
  EXPECT_FALSE(store->setInt("HighScore", 200));
  EXPECT_EQ(log.countAtLeast(LogLevel::Error), 1) << log.text();
  EXPECT_EQ(store->getInt("HighScore"), 200);
  EXPECT_EQ(SettingsStore::open(tmp.path())->getInt("HighScore"), 100);
}

TEST(SettingsStore, RefusesWhatTheFileCannotHold) {
  TempDir tmp;
  auto store = SettingsStore::open(tmp.path());
  ASSERT_TRUE(store->setFloat("Volume", 0.5f));
  ASSERT_TRUE(store->setString("Name", "Axel"));
  struct Case {
    const char* what;
    // Takes the store as an argument, so the table can mix setters and keys while a single loop
    // applies the same checks to each case.
    std::function<bool(SettingsStore&)> set;
  };
  // JSON has no NaN or infinity, and its text must be valid UTF-8. The byte cases each break one
  // UTF-8 rule: \xc3 without its continuation byte, \xed\xa0\x80 for the surrogate U+D800, \xff,
  // which occurs in no valid text, and \xc0\xaf, a two-byte form of "/".
  const Case cases[] = {
      {"NaN float", [](SettingsStore& s) { return s.setFloat("Volume", std::nanf("")); }},
      {"infinite float", [](SettingsStore& s) { return s.setFloat("Volume", INFINITY); }},
      {"text not UTF-8", [](SettingsStore& s) { return s.setString("Name", "\xc3\x28"); }},
      {"surrogate in text", [](SettingsStore& s) { return s.setString("Name", "\xed\xa0\x80"); }},
      {"key not UTF-8", [](SettingsStore& s) { return s.setInt("bad\xff", 1); }},
      {"overlong key", [](SettingsStore& s) { return s.setInt("\xc0\xaf", 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    EXPECT_FALSE(c.set(*store));
    EXPECT_EQ(log.lines().size(), 1u) << log.text();
  }
  // A refusal must leave the earlier value as it was, in memory and, as the reopened store shows,
  // on disk.
  EXPECT_EQ(store->getFloat("Volume"), 0.5f);
  EXPECT_EQ(store->getString("Name"), "Axel");
  EXPECT_EQ(store->size(), 2u);
  auto reopened = SettingsStore::open(tmp.path());
  EXPECT_EQ(reopened->getFloat("Volume"), 0.5f);
  EXPECT_EQ(reopened->size(), 2u);
}

// [SECTION] Location and the process-wide store

TEST(SettingsStore, DefaultDirectoryFollowsXdgRules) {
  struct Env {
    const char* xdg;  // null: unset
    const char* home;
    const char* expected;
  };
  const Env cases[] = {
      {"/x/data", "/home/p", "/x/data/kerbside"},
      {nullptr, "/home/p", "/home/p/.local/share/kerbside"},
      {"", "/home/p", "/home/p/.local/share/kerbside"},
      {"relative/data", "/home/p", "/home/p/.local/share/kerbside"},
      {nullptr, nullptr, ""},
  };
  // Copies the value into a string, because the memory getenv points to may change with the next
  // setenv. An empty optional keeps "unset" apart from "set to nothing".
  auto saved = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  // A null pointer removes the variable. The final 1 lets setenv overwrite a value that is already
  // there.
  auto put = [](const char* name, const char* v) { v ? ::setenv(name, v, 1) : ::unsetenv(name); };
  std::optional<std::string> xdg = saved("XDG_DATA_HOME"), home = saved("HOME");
  for (const Env& e : cases) {
    put("XDG_DATA_HOME", e.xdg);
    put("HOME", e.home);
    EXPECT_EQ(SettingsStore::defaultDirectory(), fs::path(e.expected))
        << (e.xdg ? e.xdg : "(unset)") << " / " << (e.home ? e.home : "(unset)");
  }
  {
    LogCapture log;
    // Relies on the last case of the loop having left both variables unset. With no directory to
    // use, the store falls back to memory, visible by its empty file path, and logs one line about
    // it.
    auto store = SettingsStore::openOrDefault({});
    EXPECT_TRUE(store->filePath().empty());
    EXPECT_EQ(log.lines().size(), 1u) << log.text();
  }
  TempDir tmp;
  // HOME is still unset here, so XDG_DATA_HOME alone must be enough. An explicit directory then
  // wins over it and gets no extra subdirectory.
  put("XDG_DATA_HOME", tmp.path().c_str());
  EXPECT_EQ(SettingsStore::openOrDefault({})->filePath(), tmp / "kerbside/settings.json");
  EXPECT_TRUE(fs::is_directory(tmp / "kerbside"));
  EXPECT_EQ(SettingsStore::openOrDefault(tmp / "explicit")->filePath(), tmp / "explicit/settings.json");
  // Restores the environment for the other tests in this process. The checks above use EXPECT so
  // that a failure still reaches these lines; an ASSERT would return early and skip them.
  put("XDG_DATA_HOME", xdg ? xdg->c_str() : nullptr);
  put("HOME", home ? home->c_str() : nullptr);
}

TEST(SettingsStore, InMemoryStoreWritesNothingAndAlwaysSucceeds) {
  TempDir tmp;
  auto store = SettingsStore::createInMemory();
  // An empty path is how callers can tell a store that keeps nothing on disk.
  EXPECT_TRUE(store->filePath().empty());
  EXPECT_TRUE(store->setInt("a", 1));
  EXPECT_TRUE(store->setFloat("b", 2.0f));
  EXPECT_TRUE(store->setString("c", "3"));
  EXPECT_EQ(store->getInt("a"), 1);
  EXPECT_TRUE(store->deleteKey("a"));
  EXPECT_FALSE(store->hasKey("a"));
  EXPECT_TRUE(store->deleteAll());
  EXPECT_EQ(store->size(), 0u);
}

TEST(SettingsStore, SharedStoreCanBeReplacedAndRestored) {
  // The first call may create the shared store; the second must return the same object. The
  // reference stays valid through the swaps below because previous owns the object in the
  // meantime.
  SettingsStore& original = SettingsStore::shared();
  EXPECT_EQ(&SettingsStore::shared(), &original);

  TempDir tmp;
  // setShared takes ownership of the new store and hands the old one back, so the caller decides
  // how long the old one lives. Dropping the result would destroy it and leave original dangling.
  std::unique_ptr<SettingsStore> previous = SettingsStore::setShared(SettingsStore::open(tmp.path()));
  EXPECT_EQ(previous.get(), &original);
  ASSERT_TRUE(SettingsStore::shared().setInt("Coins", 3));
  EXPECT_EQ(SettingsStore::open(tmp.path())->getInt("Coins"), 3);

  // Installing nothing leaves a usable in-memory store rather than none.
  std::unique_ptr<SettingsStore> fileStore = SettingsStore::setShared(nullptr);
  EXPECT_TRUE(SettingsStore::shared().filePath().empty());
  EXPECT_FALSE(SettingsStore::shared().hasKey("Coins"));

  // Puts the original object back, so later tests in this process see the same shared store as
  // before. The in-memory store returned by the call is discarded.
  SettingsStore::setShared(std::move(previous));
  EXPECT_EQ(&SettingsStore::shared(), &original);
}
