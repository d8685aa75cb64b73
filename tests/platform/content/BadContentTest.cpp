/*
 * Feeds broken JSON to the content loader and checks both what it logs and what survives. A table
 * of templates with one fault each drives a parameterized test: a row is written to its own file,
 * loaded, matched against its expected log line, cloned and stepped if it loaded, then loaded
 * again to see that nothing more is logged. The remaining tests cover the values left behind by
 * refused fields, several faults in one file, missing templates, scenes and data assets. The log
 * gathers lines throughout a test, so it is cleared wherever counting starts afresh.
 */
#include <gtest/gtest.h>

#include "ContentFixture.h"
#include "platform/core/World.h"

using namespace kb;
using namespace kb::test;

namespace {

// Each broken file gives exactly one log line naming the file and the JSON path, and the load either
// refuses the file or skips the broken piece.
struct BadFile {
  // Used as the file name, the template name and the test name, so it must be unique in the table
  // and hold only letters and digits.
  const char* name;
  const char* text;
  // Matched as a piece of the logged line, so a row may stop short of the end or leave out the
  // file name, which the test checks separately.
  const char* line;  ///< expected log line, after "CONTENT: "
  bool loads;        ///< false: the whole file is refused
};

// GoogleTest finds this by argument lookup when it prints a parameter; without it a failing row
// would be shown as raw bytes.
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

// Builds a single chain of objects, `depth` levels below the root. nested(1) is {"name": "n",
// "children": [{"name": "n"}]}, so the text holds depth + 1 objects.
std::string nested(int depth) {
  std::string s = R"({"name": "n")";
  for (int i = 0; i < depth; ++i) s += R"(, "children": [{"name": "n")";
  // Each child was left open by the loop above, so its object and its array are closed here,
  // innermost first; the root's own brace comes last.
  for (int i = 0; i < depth; ++i) s += "}]";
  return s + "}";
}

// 70 levels go past the limit of 64 that the TooDeep row expects. This must stay above the table:
// the table stores its c_str() pointer, and objects in one source file are initialized in the
// order they are written.
const std::string kDeep = nested(70);

// Each row may contain just one fault, because the test allows a single line of Warning or above.
// Misspelt keys such as "cuont" and "nmae" are the fault being tested, so they must stay misspelt.
// "Ghost" must never get a file, while "Good" is written by the test itself. Only the first two
// rows are refused whole: text that does not parse, and a root that is not an object. The others
// lose just the broken piece.
const BadFile kBadTemplates[] = {
    {"NotJson", R"({"components": [})",
     "templates/Bad/NotJson.json: not valid JSON (parse error at line 1, column 17", false},
    {"NotAnObject", "[1, 2]",
     "templates/Bad/NotAnObject.json: a template is an object entry, found an array; template refused",
     false},
    {"UnknownType", R"({"components": [{"type": "Nope"}]})",
     "templates/Bad/UnknownType.json at /components/0/type: unknown component type 'Nope'; component skipped",
     true},
    {"NoType", R"({"components": [{"fields": {}}]})",
     "templates/Bad/NoType.json at /components/0: a component needs a \"type\" name; skipped", true},
    {"UnknownField", R"({"components": [{"type": "Probe", "fields": {"cuont": 1}}]})",
     "templates/Bad/UnknownField.json at /components/0/fields/cuont: unknown field of Probe", true},
    {"FieldsOutside", R"({"components": [{"type": "Probe", "count": 1}]})",
     "templates/Bad/FieldsOutside.json at /components/0/count: unknown key of a component entry", true},
    {"WrongType", R"({"components": [{"type": "Probe", "fields": {"count": "seven"}}]})",
     "templates/Bad/WrongType.json at /components/0/fields/count: expected an integer, found a text", true},
    {"WrongElement", R"({"components": [{"type": "Probe", "fields": {"numbers": [1, "x", 3]}}]})",
     "templates/Bad/WrongElement.json at /components/0/fields/numbers/1: expected an integer, found a text",
     true},
    {"WrongRecordField", R"({"components": [{"type": "Probe", "fields": {"table": [{}, {"hp": 1.5}]}}]})",
     "templates/Bad/WrongRecordField.json at /components/0/fields/table/1/hp: expected an integer, found a "
     "number",
     true},
    {"BadEnum", R"({"components": [{"type": "Probe", "fields": {"mode": "Furious"}}]})",
     "templates/Bad/BadEnum.json at /components/0/fields/mode: unknown enumeration name 'Furious'", true},
    {"DanglingPath",
     R"({"children": [{"name": "Body"}], "components": [{"type": "Probe", "fields": {"target": "Body/Nope"}}]})",
     "templates/Bad/DanglingPath.json at /components/0/fields/target: no object at 'Body/Nope' in this "
     "template",
     true},
    {"NoSuchComponent",
     R"({"children": [{"name": "Body"}], "components": [{"type": "Probe", "fields": {"partner": "Body"}}]})",
     "templates/Bad/NoSuchComponent.json at /components/0/fields/partner: object 'Body' has no Probe", true},
    {"MissingTemplateRef",
     R"({"components": [{"type": "Probe", "fields": {"prefab": {"template": "Ghost"}}}]})",
     "templates/Bad/MissingTemplateRef.json at /components/0/fields/prefab: template 'Ghost' has no file "
     "templates/Ghost.json",
     true},
    {"MissingNested", R"({"children": [{"template": "Ghost"}]})",
     "templates/Bad/MissingNested.json at /children/0/template: template 'Ghost' has no file "
     "templates/Ghost.json; object skipped",
     true},
    {"MissingAsset", R"({"components": [{"type": "Probe", "fields": {"sound": "sounds/None.ogg"}}]})",
     "templates/Bad/MissingAsset.json at /components/0/fields/sound: no asset file 'sounds/None.ogg'", true},
    {"EscapingAsset", R"({"components": [{"type": "Probe", "fields": {"sound": "../../etc/passwd"}}]})",
     "templates/Bad/EscapingAsset.json at /components/0/fields/sound: asset path '../../etc/passwd' must be "
     "relative",
     true},
    {"UnknownKey", R"({"nmae": "Thug"})",
     "templates/Bad/UnknownKey.json at /nmae: unknown key of an object entry; ignored", true},
    {"UnknownLayer", R"({"layer": "Lava"})",
     "templates/Bad/UnknownLayer.json at /layer: no layer named 'Lava'", true},
    {"LayerOutOfRange", R"({"layer": 40})",
     "templates/Bad/LayerOutOfRange.json at /layer: layer 40 is outside 0..31", true},
    {"BadPosition", R"({"position": [1, 2]})",
     "templates/Bad/BadPosition.json at /position: expected an array of 3 numbers", true},
    {"BadOverridePath",
     R"({"children": [{"template": "Good", "overrides": [{"path": "Nope", "active": false}]}]})",
     "templates/Bad/BadOverridePath.json at /children/0/overrides/0/path: template 'Good' has no object at "
     "'Nope'",
     true},
    {"OverrideMissingComponent",
     R"({"children": [{"template": "Good", "overrides": [{"components": [{"type": "Watcher"}]}]}]})",
     "templates/Bad/OverrideMissingComponent.json at /children/0/overrides/0/components/0/type: 'Good' has "
     "no component 'Watcher'",
     true},
    {"OverridesWithoutTemplate", R"({"overrides": []})",
     "templates/Bad/OverridesWithoutTemplate.json at /overrides: overrides need a \"template\"", true},
    {"ChildNotObject", R"({"children": [3]})",
     "templates/Bad/ChildNotObject.json at /children/0: expected an object entry, found an integer; skipped",
     true},
    {"TooDeep", kDeep.c_str(), "objects nested deeper than 64 levels; skipped", true},
    // Numbers that do not fit the field: cut, infinite or undefined if taken as they come.
    {"IntTooLarge", R"({"components": [{"type": "Probe", "fields": {"count": 3000000000}}]})",
     "templates/Bad/IntTooLarge.json at /components/0/fields/count: integer 3000000000 is outside "
     "-2147483648 to 2147483647",
     true},
    {"HugeWholeFloatForAnInt", R"({"components": [{"type": "Probe", "fields": {"count": 1e300}}]})",
     "at /components/0/fields/count: integer 1e+300 is outside", true},
    {"FloatBecomesInfinite", R"({"components": [{"type": "Probe", "fields": {"ratio": 1e39}}]})",
     "templates/Bad/FloatBecomesInfinite.json at /components/0/fields/ratio: number 1e+39 is not finite or "
     "too large for the field",
     true},
    {"InfiniteVectorPart", R"({"components": [{"type": "Probe", "fields": {"offset": [0, 1e39, 0]}}]})",
     "at /components/0/fields/offset: number 1e+39 is not finite", true},
    {"ZeroQuaternion", R"({"components": [{"type": "Probe", "fields": {"turn": [0, 0, 0, 0]}}]})",
     "at /components/0/fields/turn: a quaternion needs a length above 0", true},
    {"EnumValueWithoutName", R"({"components": [{"type": "Probe", "fields": {"mode": 7}}]})",
     "at /components/0/fields/mode: enumeration value 7 has no name", true},
    {"ListElementTooLarge", R"({"components": [{"type": "Probe", "fields": {"numbers": [1, 99999999999]}}]})",
     "at /components/0/fields/numbers/1: integer 99999999999 is outside", true},
    // Fields with a meaning: a maximum above 0, a speed in its range.
    {"HealthNotAboveZero", R"({"components": [{"type": "Probe", "fields": {"stats": {"hp": 0}}}]})",
     "at /components/0/fields/stats/hp: must be above 0, found 0; the field keeps its value", true},
    {"SpeedOutOfRange", R"({"components": [{"type": "Probe", "fields": {"table": [{"speed": 51}]}}]})",
     "at /components/0/fields/table/0/speed: must be in [0, 50], found 51", true},
};

// ContentFixture already brings in testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second copy of that base.
class BadTemplates : public ContentFixture, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadTemplates, OneLineNamingFileAndPathThenRefuseOrSkip) {
  const BadFile& c = GetParam();
  // Written for every row, though only the override rows use it. It has a Probe and a child
  // "Inner", but neither the object "Nope" nor the component "Watcher" that those rows ask for,
  // and adding either would take away their fault.
  put("templates/Good.json", R"({"components": [{"type": "Probe"}], "children": [{"name": "Inner"}]})");
  put(std::string("templates/Bad/") + c.name + ".json", c.text);
  SceneObject* t = content().loadTemplate(std::string("Bad/") + c.name);
  EXPECT_EQ(t != nullptr, c.loads) << logs.text();
  // Counts everything from Warning up, so a second complaint about the same fault fails the row
  // even if it is worded differently.
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 1) << logs.text();
  const std::string file = std::string("CONTENT: templates/Bad/") + c.name + ".json";
  int matching = 0;
  // rfind with position 0 can match only at the start, so the line has to begin with this row's
  // file. The row's own text may come anywhere in it, which lets TooDeep give no path at all.
  for (const LogLine& l : logs.lines())
    if (l.text.rfind(file, 0) == 0 && l.text.find(c.line) != std::string::npos) ++matching;
  EXPECT_EQ(matching, 1) << logs.text();
  // What loads is usable: a copy runs its hooks and frames without trouble; asking again logs nothing.
  if (t) {
    // Works on a copy, leaving the loaded template as it was for the pointer comparison below.
    ASSERT_NE(w().clone(*t), nullptr);
    step(2);
  }
  // The first load's line would otherwise be counted against the second load.
  logs.clear();
  // The same pointer is expected for a template that loaded, and null again for a refused one, so
  // this holds for both kinds of row.
  EXPECT_EQ(content().loadTemplate(std::string("Bad/") + c.name), t);
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 0) << logs.text();
}

// Names each case after its row, giving .../NotJson instead of .../0, so a failure points at the
// entry and a filter can pick it.
INSTANTIATE_TEST_SUITE_P(Table, BadTemplates, ::testing::ValuesIn(kBadTemplates),
                         [](const auto& info) { return std::string(info.param.name); });

// A suite of its own, since these tests take no parameter and GoogleTest does not let TEST_F and
// TEST_P share a suite.
class BadOther : public ContentFixture {};

TEST_F(BadOther, WrongValuesLeaveTheDeclaredDefault) {
  // Good and bad fields sit in one component, which shows that a refusal covers the single field
  // and not the component around it.
  put("templates/T.json",
      R"({"components": [{"type": "Probe", "fields": {"count": "seven", "ratio": 0.5, "numbers": [1, "x", 3]}}]})");
  SceneObject* t = content().loadTemplate("T");
  ASSERT_NE(t, nullptr);
  auto* p = t->getComponent<Probe>();
  EXPECT_EQ(p->count, 0);
  EXPECT_FLOAT_EQ(p->ratio, 0.5f);
  // The bad element is dropped and the list closes up: [1, "x", 3] becomes two elements, with no
  // placeholder in the middle.
  EXPECT_EQ(p->numbers, (std::vector<int>{1, 3}));
}

TEST_F(BadOther, NumbersOutOfRangeLeaveTheDeclaredDefault) {
  // Three values are bad: count is past the int range, 1e39 is past the largest float (about
  // 3.4e38), and hp is not above 0. The offset and the speed are good and must get through.
  put("templates/T.json", R"({"components": [{"type": "Probe", "fields": {
        "count": 3000000000, "ratio": 1e39, "offset": [1, 2, 3e38], "stats": {"hp": -5, "speed": 2}}}]})");
  SceneObject* t = content().loadTemplate("T");
  ASSERT_NE(t, nullptr);
  auto* p = t->getComponent<Probe>();
  EXPECT_EQ(p->count, 0);
  EXPECT_EQ(p->ratio, 0.0f);
  EXPECT_EQ(p->offset, Vec3(1.0f, 2.0f, 3e38f)) << "3e38 fits a float";
  EXPECT_EQ(p->stats.hp, 20) << "a refused value keeps the default";
  // speed follows the refused hp in the same record, so reading has to go on after a bad member.
  EXPECT_FLOAT_EQ(p->stats.speed, 2.0f);
  EXPECT_EQ(logs.countAtLeast(LogLevel::Error), 3) << logs.text();
}

TEST_F(BadOther, GameFieldsOutOfRangeAreContentErrorsNamingFileAndPath) {
  // Five bad fields spread over three components. All of them must be reported from one load, so
  // the loader may not stop at the first.
  put("templates/Modded.json", R"({"components": [
        {"type": "PlayerMovement", "fields": {"walkSpeed": 1e39}},
        {"type": "HealthSystem", "fields": {"MaxHp": 3e9, "CurrentHp": -4}},
        {"type": "CapsuleCollider", "fields": {"radius": 0, "height": -1}}]})");
  SceneObject* t = content().loadTemplate("Modded");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(logs.countAtLeast(LogLevel::Error), 5) << logs.text();
  // The total above could also be reached by reporting one field twice, so each path is checked
  // for exactly one line. The colon after the path ends it, so a longer path with the same
  // beginning does not match.
  for (const char* path :
       {"/components/0/fields/walkSpeed", "/components/1/fields/MaxHp", "/components/1/fields/CurrentHp",
        "/components/2/fields/radius", "/components/2/fields/height"})
    EXPECT_EQ(logs.count(std::string("CONTENT: templates/Modded.json at ") + path + ":"), 1) << path << "\n"
                                                                                             << logs.text();
}

TEST_F(BadOther, MissingTemplateIsLoggedOnceAndRefused) {
  EXPECT_EQ(content().loadTemplate("Absent"), nullptr);
  // The second request, and the one through instantiate(), must return null without logging again:
  // three calls, one line.
  EXPECT_EQ(content().loadTemplate("Absent"), nullptr);
  EXPECT_EQ(content().instantiate("Absent"), nullptr);
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 1) << logs.text();
  EXPECT_EQ(logs.count("CONTENT: template 'Absent' has no file templates/Absent.json"), 1) << logs.text();
  // Comes after the counts, so a line logged for this name cannot upset them. A name that climbs
  // out of the templates folder has to give null.
  EXPECT_EQ(content().loadTemplate("../outside"), nullptr);
}

TEST_F(BadOther, BrokenScenesAndDataAssets) {
  // Lists the scenes that the loadScene calls below ask for by name.
  put("build.json", R"({"scenes": ["NotArray", "NoRoot", "Mixed"]})");
  // "objects" holds an object where an array belongs, which leaves no entries to go through, so
  // the whole scene is refused and not just a piece of it.
  put("scenes/NotArray.json", R"({"objects": {"name": "x"}})");
  put("scenes/NoRoot.json",
      R"({"objects": [{"name": "A", "components": [{"type": "Watcher", "fields": {"seen": ""}}]}]})");
  // Entries 1 and 2 are the broken ones, a bare number and a template without a file, with a good
  // entry on either side.
  put("scenes/Mixed.json",
      R"({"objects": [{"name": "Fine"}, 7, {"template": "Ghost"}, {"name": "AlsoFine"}]})");
  put("data/Tuning.json", R"({"type": "ProbeStats", "fields": {"hp": "lots"}})");

  EXPECT_FALSE(loadScene(w(), "NotArray"));
  EXPECT_EQ(logs.count("CONTENT: scenes/NotArray.json at /objects: expected an array of object entries, "
                       "found an object; scene refused"),
            1)
      << logs.text();
  logs.clear();
  // Only the one field fails here, so the scene itself still counts as loaded.
  EXPECT_TRUE(loadScene(w(), "NoRoot"));
  EXPECT_EQ(
      logs.count(
          "CONTENT: scenes/NoRoot.json at /objects/0/components/0/fields/seen: a scene has no single root"),
      1)
      << logs.text();
  // Runs a frame with this scene before the log is cleared, so whatever that frame logs is not
  // counted against the next one.
  step();
  logs.clear();
  EXPECT_TRUE(loadScene(w(), "Mixed"));
  // The frames run before the count, so a warning raised while the loaded objects are running
  // would fail it too.
  step(2);
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 2) << logs.text();
  EXPECT_EQ(logs.count("CONTENT: scenes/Mixed.json at /objects/1: expected an object entry"), 1)
      << logs.text();
  EXPECT_EQ(logs.count("CONTENT: scenes/Mixed.json at /objects/2/template: template 'Ghost' has no file"), 1)
      << logs.text();
  EXPECT_NE(w().findObject("Fine"), nullptr);
  EXPECT_NE(w().findObject("AlsoFine"), nullptr) << "the pieces after a broken one still load";

  logs.clear();
  // A data asset follows the same rule as a component: the bad field is reported and the asset
  // still loads, with hp left at its default of 20.
  auto stats = content().loadData<ProbeStats>("Tuning");
  ASSERT_TRUE(stats);
  EXPECT_EQ(stats->hp, 20);
  EXPECT_EQ(logs.count("CONTENT: data/Tuning.json at /fields/hp: expected an integer, found a text"), 1)
      << logs.text();
}

}  // namespace
