// Every name the game reaches something by as a string resolves in the reflection once every shipped
// scene and template is loaded (the table: NameTable.h), every such name in src/ is in the table, and
// every scene with a fighter has the links the fighter needs installed.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "names/NameTable.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationLibrary.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/content/Content.h"
#include "platform/content/SceneLoader.h"
#include "platform/core/Reflect.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiSlider.h"
#include "player/PlayerCombat.h"
#include "player/PlayerLinks.h"
#include "testing/HeadlessWorld.h"

using namespace kb;
using kb::test::NameKind;
using kb::test::NameStatus;

namespace {

const char* kindName(NameKind k) {
  switch (k) {
    case NameKind::Type:
      return "type";
    case NameKind::Operation:
      return "operation";
    case NameKind::ScheduledCall:
      return "scheduled call";
    case NameKind::Message:
      return "message";
    case NameKind::Field:
      return "field";
  }
  return "?";
}

/// Links between subsystems installed at run time: every build-list scene whose objects carry
/// `needer` must have the link installed once it has run a few frames.
struct LinkRow {
  const char* link;
  const char* needer;
  bool (*installed)();
};
const LinkRow kLinks[] = {
    {"PlayerLinks::gameManager", "PlayerCombat", [] { return static_cast<bool>(PlayerLinks::gameManager); }},
    {"PlayerLinks::gameOver", "PlayerCombat", [] { return static_cast<bool>(PlayerLinks::gameOver); }},
};

class NameResolution : public test::HeadlessWorld {
 protected:
  NameResolution() { previousStore = SettingsStore::setShared(SettingsStore::createInMemory()); }
  ~NameResolution() override { SettingsStore::setShared(std::move(previousStore)); }

  /// Names of every template under content/templates ("Enemies/Thug").
  static std::vector<std::string> templateNames() {
    std::vector<std::string> out;
    const std::filesystem::path root = "content/templates";
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
      if (e.is_regular_file() && e.path().extension() == ".json")
        out.push_back(std::filesystem::relative(e.path(), root).replace_extension().generic_string());
    std::sort(out.begin(), out.end());
    return out;
  }
  static void walk(SceneObject& o, const std::function<void(SceneObject&)>& fn) {
    fn(o);
    for (Transform* c : o.transform().children()) walk(c->object(), fn);
  }
  static bool receives(const SceneObject& o, std::string_view op) {
    for (const auto& c : o.components())
      if (c->type().findOperation(op)) return true;
    return false;
  }

  /// The by-name uses an object tree relies on: messages its senders send, animation events of its
  /// controllers, and the bindings of its buttons and sliders. Each failure names `where`.
  void checkTree(SceneObject& root, const std::string& where) {
    walk(root, [&](SceneObject& o) {
      const std::string at = where + ": '" + o.path() + "'";
      for (const auto& s : test::kSenderTable) {
        const TypeInfo* sender = TypeRegistry::find(s.sender);
        ASSERT_NE(sender, nullptr) << s.sender;
        if (o.getComponent(*sender) && !receives(o, s.message))
          ADD_FAILURE() << at << " carries " << s.sender << " but nothing receives its message '" << s.message
                        << "'";
      }
      if (auto* a = o.getComponent<Animator>(); a && !a->controller.empty()) {
        auto controller = library.controller(a->controller);
        ASSERT_NE(controller, nullptr) << at << " controller " << a->controller;
        for (const auto& state : controller->states()) {
          if (!state.clip) continue;
          for (const auto& ev : state.clip->events()) {
            bool ok = false;
            for (const auto& c : o.components())
              if (const OpInfo* op = c->type().findOperation(ev.op); op && op->param == ev.arg.kind)
                ok = true;
            if (!ok)
              ADD_FAILURE() << at << ": event '" << ev.op << "' of " << state.clipPath
                            << " reaches no operation with its argument";
          }
        }
      }
      auto checkBindings = [&](const std::vector<UiBinding>& bindings) {
        for (const auto& b : bindings) {
          SceneObject* target = b.target.get();
          if (!target || !receives(*target, b.operation))
            ADD_FAILURE() << at << ": binding '" << b.operation << "' reaches no operation";
        }
      };
      if (auto* b = o.getComponent<UiButton>()) checkBindings(b->onClick);
      if (auto* s = o.getComponent<UiSlider>()) checkBindings(s->onValueChanged);
    });
  }

  std::unique_ptr<SettingsStore> previousStore;
  AnimationLibrary library;
};

TEST_F(NameResolution, EveryNameInTheTableResolvesOnceEveryTemplateAndSceneIsLoaded) {
  // Loading everything first: a name is only as good as the content that uses it.
  const auto templates = templateNames();
  ASSERT_GE(templates.size(), 10u);
  for (const std::string& name : templates) {
    SCOPED_TRACE("template " + name);
    SceneObject* proto = Content::of(w()).loadTemplate(name);
    ASSERT_NE(proto, nullptr) << logs.text();
    checkTree(*proto, "template " + name);
  }
  const auto scenes = SceneLoader::of(w()).buildList();
  ASSERT_GE(scenes.size(), 10u);
  for (const std::string& scene : scenes) {
    SCOPED_TRACE("scene " + scene);
    ASSERT_TRUE(loadScene(w(), scene));
    step(3);
    for (SceneObject* root : w().rootObjects()) checkTree(*root, "scene " + scene);
    for (const LinkRow& l : kLinks) {
      const TypeInfo* needer = TypeRegistry::find(l.needer);
      ASSERT_NE(needer, nullptr) << l.needer;
      if (w().findComponent(*needer) && !l.installed())
        ADD_FAILURE() << "scene " << scene << " has a " << l.needer << " but no " << l.link << " installed";
    }
  }
  EXPECT_EQ(logs.countAtLeast(LogLevel::Error), 0) << logs.text();

  for (const auto& row : test::kNameTable) {
    const std::string what =
        std::string(kindName(row.kind)) + " '" + row.name + "' of " + row.owner + " (" + row.usedBy + ")";
    const TypeInfo* owner = TypeRegistry::find(row.owner);
    if (row.status == NameStatus::Awaiting) {
      EXPECT_EQ(owner, nullptr) << what << ": " << row.owner
                                << " exists now; mark the row Present in tests/names/NameTable.h";
      continue;
    }
    ASSERT_NE(owner, nullptr) << what << ": no component type " << row.owner;
    switch (row.kind) {
      case NameKind::Type:
        EXPECT_STREQ(row.owner, row.name) << what;
        break;
      case NameKind::Field:
        EXPECT_NE(owner->findField(row.name), nullptr) << what << ": no such field";
        break;
      case NameKind::Operation:
      case NameKind::ScheduledCall:
      case NameKind::Message: {
        const OpInfo* op = owner->findOperation(row.name);
        ASSERT_NE(op, nullptr) << what << ": no such operation";
        EXPECT_EQ(op->param, row.arg) << what << ": the caller passes another argument";
        break;
      }
    }
  }
}

struct NameUse {
  NameKind kind;
  std::string name;
  std::string at;
};

/// The string names passed to by-name calls in the game's sources (the engine layer has none of its own).
/// A by-name call: `call(` followed by `skip` arguments of any form, then one string literal per kind.
struct CallPattern {
  const char* call;
  int skip;
  std::vector<NameKind> kinds;
};

bool isIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

/// The literals of `pat` in the call whose argument list starts at `at` (just after the parenthesis);
/// empty when an argument is not a plain string literal of identifier characters.
std::vector<std::string> literalsOf(const std::string& line, std::size_t at, const CallPattern& pat) {
  std::size_t i = at;
  for (int k = 0; k < pat.skip; ++k) {
    int depth = 0;
    while (i < line.size() && !(depth == 0 && line[i] == ',')) {
      if (line[i] == '(') ++depth;
      if (line[i] == ')' && --depth < 0) return {};
      ++i;
    }
    if (i >= line.size()) return {};
    ++i;  // the comma
  }
  std::vector<std::string> out;
  for (std::size_t k = 0; k < pat.kinds.size(); ++k) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size() || line[i] != '"') return {};
    const std::size_t start = ++i;
    while (i < line.size() && isIdentChar(line[i])) ++i;
    if (i >= line.size() || line[i] != '"' || i == start) return {};
    out.push_back(line.substr(start, i - start));
    ++i;
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size() || (line[i] != ',' && line[i] != ')')) return {};
    if (line[i] == ',') ++i;
  }
  return out;
}

/// The string names passed to by-name calls in the game's sources (the engine layer has none of its own).
std::vector<NameUse> scanSources() {
  const std::vector<CallPattern> patterns = {
      {"schedule", 0, {NameKind::ScheduledCall}},
      {"sendMessage", 0, {NameKind::Message}},
      {"invoke", 0, {NameKind::Operation}},
      {"forward", 0, {NameKind::Operation}},
      {"componentNamed", 1, {NameKind::Type}},
      {"findByTypeName", 1, {NameKind::Type}},
      {"TypeRegistry::find", 0, {NameKind::Type}},
      {"callOnMainCamera", 1, {NameKind::Type, NameKind::Operation}},
      {"readField", 1, {NameKind::Field}},
      {"findField", 0, {NameKind::Field}},
  };
  std::vector<NameUse> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator("src")) {
    const auto& p = e.path();
    if (!e.is_regular_file() || (p.extension() != ".cpp" && p.extension() != ".h")) continue;
    if (p.generic_string().rfind("src/platform/", 0) == 0) continue;
    std::ifstream in(p);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      for (const CallPattern& pat : patterns) {
        const std::string head = std::string(pat.call) + "(";
        for (std::size_t at = line.find(head); at != std::string::npos; at = line.find(head, at + 1)) {
          if (at > 0 && isIdentChar(line[at - 1])) continue;  // part of a longer name
          const auto names = literalsOf(line, at + head.size(), pat);
          for (std::size_t k = 0; k < names.size(); ++k)
            out.push_back({pat.kinds[k], names[k], p.generic_string() + ":" + std::to_string(n)});
        }
      }
    }
  }
  return out;
}

TEST(NameTable, EveryStringNameTheGameCodeCallsByIsInTheTable) {
  const auto uses = scanSources();
  // The scan itself must see the by-name calls it is meant to guard.
  ASSERT_GE(uses.size(), 15u);
  for (const NameUse& u : uses) {
    bool listed = false;
    for (const auto& row : test::kNameTable) {
      const bool sameKind =
          row.kind == u.kind || (u.kind == NameKind::Operation && row.kind == NameKind::Message);
      if (sameKind && u.name == row.name) listed = true;
    }
    EXPECT_TRUE(listed) << u.at << ": " << kindName(u.kind) << " '" << u.name
                        << "' is used by name but not in tests/names/NameTable.h";
  }
}

}  // namespace
