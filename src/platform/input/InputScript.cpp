/*
 * Turns one line of script text into an InputCommand, then runs it on an Input or queues it for
 * the next poll. The line is split into tokens that remember their quoting, the first token picks
 * the grammar branch, and strict helpers convert the rest. Parsing touches no Input state, so a
 * bad line is refused before anything changes. Failures while applying take their reason from the
 * Input itself.
 */
#include "platform/input/InputScript.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "platform/core/Log.h"
#include "platform/input/Input.h"

namespace kb {

namespace {

// The quoting is kept because it changes meaning later: a quoted "off" or "0.5" is not taken as
// the keyword or a number, and a quoted "#" does not start a comment.
struct Token {
  std::string text;
  bool quoted = false;
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Appends to `out`; for example `axis "Joypad Up-Down" 0.5` gives three tokens, the middle one
// quoted and without its quotes. There is no escape character, so a quoted name cannot contain a
// quote. On failure the tokens found so far stay in `out`.
bool tokenize(std::string_view line, std::vector<Token>& out, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    if (isBlank(line[i])) {
      ++i;
      continue;
    }
    Token t;
    if (line[i] == '"') {
      const size_t close = line.find('"', i + 1);
      if (close == std::string_view::npos) {
        error = "unterminated quoted name";
        return false;
      }
      t.text = std::string(line.substr(i + 1, close - i - 1));
      t.quoted = true;
      i = close + 1;
      // Without this check `"a"b` would silently become two tokens.
      if (i < line.size() && !isBlank(line[i])) {
        error = fmt::format("text right after the quoted name {}", quoteForLog(t.text));
        return false;
      }
    } else {
      const size_t start = i;
      while (i < line.size() && !isBlank(line[i])) {
        if (line[i] == '"') {
          error = "a quote inside a word";
          return false;
        }
        ++i;
      }
      t.text = std::string(line.substr(start, i - start));
    }
    out.push_back(std::move(t));
  }
  return true;
}

// from_chars stops at the first character it cannot use, so `ptr == end` is what refuses "1x". It
// also accepts "inf" and "nan", hence the isfinite test.
bool parseFloat(const Token& t, float& out) {
  if (t.quoted) return false;
  const char* end = t.text.data() + t.text.size();
  auto [ptr, ec] = std::from_chars(t.text.data(), end, out);
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

// "1.5" fails because parsing stops at the dot, and a number too big for int fails through `ec`.
bool parseInt(const Token& t, int& out) {
  if (t.quoted) return false;
  const char* end = t.text.data() + t.text.size();
  auto [ptr, ec] = std::from_chars(t.text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

// A name made of tokens [from, to): one quoted token, or bare words joined by single blanks.
bool joinName(const std::vector<Token>& tokens, size_t from, size_t to, std::string& name) {
  if (from >= to) return false;
  if (tokens[from].quoted) {
    if (to - from != 1) return false;
    name = tokens[from].text;
    return true;
  }
  // Runs of blanks were dropped by the tokenizer, so bare words spaced widely still match a name
  // with single blanks.
  name.clear();
  for (size_t i = from; i < to; ++i) {
    if (tokens[i].quoted) return false;
    if (i > from) name += ' ';
    name += tokens[i].text;
  }
  return true;
}

// The result is false on every path, so callers can report and leave in one return statement.
bool setError(std::string* error, std::string message) {
  if (error != nullptr) *error = std::move(message);
  return false;
}

}  // namespace

// `out` is reset first, and its kind is Nothing on every false return, though other fields may be
// partly filled.
bool parseInputCommand(std::string_view line, InputCommand& out, std::string* error) {
  out = InputCommand{};
  std::vector<Token> tokens;
  std::string tokenError;
  if (!tokenize(line, tokens, tokenError)) return setError(error, tokenError);
  if (tokens.empty() || (!tokens[0].quoted && tokens[0].text.starts_with('#'))) return true;

  const std::string& command = tokens[0].text;
  const std::string verb = tokens.size() > 1 ? tokens[1].text : "";
  if (command == "key") {
    if (verb != "down" && verb != "up") return setError(error, "expected 'key down NAME' or 'key up NAME'");
    std::string name;
    if (!joinName(tokens, 2, tokens.size(), name))
      return setError(error, fmt::format("'key {}' needs one key name", verb));
    out.key = keyFromName(name);
    if (out.key == Key::None) return setError(error, fmt::format("unknown key name {}", quoteForLog(name)));
    out.kind = verb == "down" ? InputCommand::Kind::KeyDown : InputCommand::Kind::KeyUp;
    return true;
  }
  if (command == "axis") {
    // The last token is the value and all between is the name: `axis Joypad Left-Right -1` gives
    // "Joypad Left-Right" and -1. Whether the axis exists is only found out on applying, while key
    // names are resolved during parsing.
    if (tokens.size() < 3) return setError(error, "expected 'axis NAME VALUE' or 'axis NAME off'");
    const Token& last = tokens.back();
    if (!joinName(tokens, 1, tokens.size() - 1, out.axis))
      return setError(error, "'axis' needs one axis name");
    if (!last.quoted && last.text == "off") {
      out.kind = InputCommand::Kind::AxisOff;
      return true;
    }
    if (!parseFloat(last, out.value))
      return setError(error, fmt::format("axis value {} is not a number", quoteForLog(last.text)));
    if (out.value < -1.0f || out.value > 1.0f)
      return setError(error, fmt::format("axis value {} is outside [-1, 1]", quoteForLog(last.text)));
    out.kind = InputCommand::Kind::Axis;
    return true;
  }
  if (command == "pointer") {
    // The kind is set before the arguments are checked, so each failure below must put it back to
    // Nothing.
    if (verb == "down")
      out.kind = InputCommand::Kind::PointerDown;
    else if (verb == "move")
      out.kind = InputCommand::Kind::PointerMove;
    else if (verb == "up")
      out.kind = InputCommand::Kind::PointerUp;
    else
      return setError(error, "expected 'pointer down|move|up ID X Y'");
    if (tokens.size() != 5) {
      out.kind = InputCommand::Kind::Nothing;
      return setError(error, fmt::format("'pointer {}' needs ID X Y", verb));
    }
    float x = 0, y = 0;
    // parseInt runs first, so the sign test sees the parsed id.
    if (!parseInt(tokens[2], out.pointerId) || out.pointerId < 0) {
      out.kind = InputCommand::Kind::Nothing;
      return setError(error,
                      fmt::format("pointer id {} is not an integer >= 0", quoteForLog(tokens[2].text)));
    }
    if (!parseFloat(tokens[3], x) || !parseFloat(tokens[4], y)) {
      out.kind = InputCommand::Kind::Nothing;
      return setError(error, fmt::format("pointer position {} {} is not two numbers",
                                         quoteForLog(tokens[3].text), quoteForLog(tokens[4].text)));
    }
    out.position = Vec2(x, y);
    return true;
  }
  return setError(error,
                  fmt::format("unknown command {} (expected key, axis or pointer)", quoteForLog(command)));
}

bool applyInputCommand(Input& input, const InputCommand& c, std::string* error) {
  bool ok = true;
  switch (c.kind) {
    case InputCommand::Kind::Nothing:
      return true;
    case InputCommand::Kind::KeyDown:
      ok = input.keyDown(c.key);
      break;
    case InputCommand::Kind::KeyUp:
      ok = input.keyUp(c.key);
      break;
    case InputCommand::Kind::Axis:
      ok = input.setAxis(c.axis, c.value);
      break;
    case InputCommand::Kind::AxisOff:
      ok = input.clearAxis(c.axis);
      break;
    case InputCommand::Kind::PointerDown:
      ok = input.pointerDown(c.pointerId, c.position.x, c.position.y);
      break;
    case InputCommand::Kind::PointerMove:
      ok = input.pointerMove(c.pointerId, c.position.x, c.position.y);
      break;
    case InputCommand::Kind::PointerUp:
      ok = input.pointerUp(c.pointerId, c.position.x, c.position.y);
      break;
  }
  // lastError() is read straight after the failed call, before another driving call can replace
  // it.
  return ok ? true : setError(error, input.lastError());
}

bool applyScriptCommand(Input& input, std::string_view line, std::string* error) {
  InputCommand c;
  if (!parseInputCommand(line, c, error)) return false;
  return applyInputCommand(input, c, error);
}

bool applyScriptCommand(std::string_view line, std::string* error) {
  return applyScriptCommand(Input::instance(), line, error);
}

// Only parse errors reach this caller. An unknown axis still returns true here and fails later,
// when the queue is applied.
bool queueScriptCommand(std::string_view line, std::string* error) {
  InputCommand c;
  if (!parseInputCommand(line, c, error)) return false;
  Input::instance().queueCommand(std::move(c));
  return true;
}

}  // namespace kb
