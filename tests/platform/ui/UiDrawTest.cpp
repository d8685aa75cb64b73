/*
 * Checks what the UI puts on screen by building draw lists and inspecting their quads, without
 * comparing rendered pixels. A test adds components to the fixture's canvas, changes their fields
 * and rebuilds the list; quads are matched to a component by their source pointer. Layout
 * positions count y upwards while quad boxes count it downwards from the top of a 1920 by 1080
 * screen. Further tests cover UTF-8 decoding, fonts, the built-in sprites, loading components from
 * JSON and pictures read from a content folder. Several also count log lines, so that a bad name
 * is reported once and not on each rebuild.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "UiFixture.h"
#include "platform/content/Content.h"
#include "platform/core/Reflect.h"
#include "platform/render/Image.h"
#include "platform/ui/UiButton.h"
#include "platform/ui/UiFontLibrary.h"
#include "platform/ui/UiLayoutGroup.h"
#include "platform/ui/UiSlider.h"
#include "platform/ui/UiSpriteAtlas.h"
#include "platform/ui/UiText.h"

using namespace kb;
using namespace kb::test;

namespace {

// Passed as both anchor and pivot, this centres a rect on the canvas, at (960, 540) on screen when
// the position is zero.
const Vec2 kCentre{0.5f, 0.5f};

class UiDraw : public UiFixture {
 protected:
  // Builds a new draw list on each call, so field changes made since the last call show up, and
  // returns copies that stay valid after the next build.
  std::vector<UiQuad> quadsOf(const UiGraphic& g) {
    std::vector<UiQuad> out;
    for (const auto& q : ui().buildDrawList().quads)
      if (q.source == &g) out.push_back(q);
    return out;
  }
  static UiBox bounds(const std::vector<UiQuad>& qs) {
    // Starts inside out so that the first quad sets both corners; with no quads the inverted box
    // comes back as it is.
    UiBox b{Vec2(1e9f), Vec2(-1e9f)};
    for (const auto& q : qs) b = {glm::min(b.min, q.box.min), glm::max(b.max, q.box.max)};
    return b;
  }
};

TEST_F(UiDraw, NineSliceKeepsItsCornersAndShrinksThemInSmallRects) {
  // Anchored at the bottom left, the panel spans y 100 to 300 from below, which is 1080 - 300 =
  // 780 to 1080 - 100 = 980 on screen.
  UiImage& panel = image("Panel", {0, 0}, {0, 0}, {100, 100}, {400, 200});
  panel.sprite = "Panel";
  panel.imageType = UiImageType::Sliced;
  auto qs = quadsOf(panel);
  ASSERT_EQ(qs.size(), 9u);
  EXPECT_EQ(qs[0].box, (UiBox{{100, 780}, {132, 812}})) << "top left corner: 32 px, unstretched";
  EXPECT_EQ(qs[4].box, (UiBox{{132, 812}, {468, 948}})) << "the middle stretches";
  EXPECT_EQ(qs[8].box, (UiBox{{468, 948}, {500, 980}}));
  const UiSprite* s = ui().sprites().find("Panel");
  EXPECT_EQ(qs[0].uvMin, s->uvMin);
  EXPECT_EQ(qs[8].uvMax, s->uvMax);

  // Two 32 px borders need 64 px but only 40 are there, so each becomes 20 wide. The middle column
  // then has no width and is dropped, leaving two columns by three rows.
  panel.object().getComponent<UiRect>()->size = {40, 200};
  qs = quadsOf(panel);
  ASSERT_EQ(qs.size(), 6u) << "no middle column is left";
  EXPECT_NEAR(qs[0].box.size().x, 20.0f, 1e-4f) << "both side borders shrink to half the width";

  panel.imageType = UiImageType::Filled;
  panel.object().getComponent<UiRect>()->size = {400, 200};
  // A quarter of the 400 px width is 100, so the box ends at x 200. The texture range is cut by
  // the same fraction, which crops the picture instead of squeezing it.
  panel.fillAmount = 0.25f;
  qs = quadsOf(panel);
  ASSERT_EQ(qs.size(), 1u);
  EXPECT_EQ(qs[0].box, (UiBox{{100, 780}, {200, 980}}));
  EXPECT_NEAR(qs[0].uvMax.x - qs[0].uvMin.x, (s->uvMax.x - s->uvMin.x) * 0.25f, 1e-6f);
  panel.fillAmount = 0.0f;
  EXPECT_TRUE(quadsOf(panel).empty());
}

TEST_F(UiDraw, QuadsFollowSiblingOrderTintsAndClips) {
  UiImage& back = image("Back", kCentre, kCentre, {0, 0}, {400, 400});
  // The drawn colour is colour times tint per channel: red is 0.2 * 0.5 = 0.1, and the other
  // channels are multiplied by 1.
  back.color = Color(0.2f, 0.4f, 0.6f, 0.5f);
  back.tint = Color(0.5f, 1, 1, 1);
  auto& clip = rect("Clip", kCentre, kCentre, {0, 0}, {100, 100});
  clip.clipChildren = true;
  UiImage& inside = image("Inside", kCentre, kCentre, {0, 0}, {300, 50}, &clip.object());
  // Its left edge is at 960 + 400 - 25 = 1335, well past the clip's right edge at 1010, so it lies
  // wholly outside.
  UiImage& outside = image("Outside", kCentre, kCentre, {400, 0}, {50, 50}, &clip.object());
  UiImage& front = image("Front", kCentre, kCentre, {0, 0}, {10, 10});
  const UiDrawList& list = ui().buildDrawList();
  std::vector<const UiGraphic*> order;
  for (const auto& q : list.quads) order.push_back(q.source);
  EXPECT_EQ(order, (std::vector<const UiGraphic*>{&back, &inside, &front}))
      << "the clipped-away child draws nothing";
  EXPECT_EQ(list.quads[0].color, Color(0.1f, 0.4f, 0.6f, 0.5f));
  ASSERT_EQ(list.clips.size(), 1u);
  // A quad refers to its clip box by index into list.clips, and -1 means unclipped. Front comes
  // after the clipping rect as a sibling, so the clip must not carry over to it.
  EXPECT_EQ(list.quads[1].clip, 0);
  EXPECT_EQ(list.clips[0], (UiBox{{910, 490}, {1010, 590}}));
  EXPECT_EQ(list.quads[2].clip, -1);
  (void)outside;
}

TEST_F(UiDraw, TextAlignsWrapsAndDrawsOutlineAndShadow) {
  UiRect& r = rect("Label", kCentre, kCentre, {0, 0}, {600, 300});  // x 660..1260, y 390..690
  auto* text = r.object().addComponent<UiText>();
  text->text = "KNOCK OUT";
  text->font = "BebasNeue";
  text->fontSize = 80;
  auto qs = quadsOf(*text);
  // The text has nine characters, but the space produces no quad.
  EXPECT_EQ(qs.size(), 8u) << "one quad per visible glyph";
  UiBox b = bounds(qs);
  EXPECT_NEAR(b.center().x, 960.0f, 6.0f) << "centred";
  EXPECT_NEAR(b.center().y, 540.0f, 20.0f);

  text->alignment = UiAlign::TopRight;
  b = bounds(quadsOf(*text));
  EXPECT_NEAR(b.max.x, 1260.0f, 6.0f);
  // Screen y grows downwards, so text at the top has its smallest y just below the rect's upper
  // edge at 390.
  EXPECT_LT(b.min.y, 420.0f);
  EXPECT_GE(b.min.y, 390.0f);

  text->alignment = UiAlign::BottomLeft;
  b = bounds(quadsOf(*text));
  EXPECT_NEAR(b.min.x, 660.0f, 6.0f);
  EXPECT_LE(b.max.y, 690.0f);

  text->font = "Inter";
  text->fontSize = 40;
  text->text = "Beat every gang on the street to free the city";
  (void)quadsOf(*text);
  // The line count is a result of the last layout, so the draw list has to be built after each
  // change before it is read.
  EXPECT_GE(text->lastLineCount(), 2);
  const int wrapped = text->lastLineCount();
  text->wrap = false;
  (void)quadsOf(*text);
  EXPECT_EQ(text->lastLineCount(), 1);
  // Wrapping is still off here, so only the newlines can produce lines: "one", "two", an empty one
  // and "four".
  text->text = "one\ntwo\n\nfour";
  (void)quadsOf(*text);
  EXPECT_EQ(text->lastLineCount(), 4) << "explicit breaks, empty lines included";
  EXPECT_GT(wrapped, 1);

  text->text = "AB";
  text->alignment = UiAlign::Center;
  const auto plain = quadsOf(*text);
  text->outlineWidth = 3;
  text->shadowOffset = {4, -4};
  const auto fancy = quadsOf(*text);
  // Two glyphs make 2 * (1 + 8 + 1) = 20 quads. Drawing order matters, since later quads cover
  // earlier ones: the shadow has to come first and the glyphs last.
  ASSERT_EQ(fancy.size(), plain.size() * 10) << "shadow, eight outline copies, then the glyphs";
  EXPECT_EQ(fancy.back().color, text->color);
  EXPECT_EQ(fancy.back().box, plain.back().box);
  // Both front quads belong to the letter A, so their difference is the shadow offset alone. The
  // offset's y of -4 becomes +4 on screen.
  EXPECT_NEAR(fancy.front().box.min.x - plain.front().box.min.x, 4.0f, 1e-4f);
  EXPECT_NEAR(fancy.front().box.min.y - plain.front().box.min.y, 4.0f, 1e-4f) << "shadow down on screen";
  EXPECT_EQ(logs.countAtLeast(LogLevel::Warning), 0) << logs.text();
}

TEST(Utf8, DecodesAndReplacesMalformedSequences) {
  // The malformed cases fix how many replacement characters come out: one for each rejected byte,
  // so a cut-off sequence of two bytes gives two. The "5" is a separate literal because a hex
  // escape takes in all hex digits that follow and would read AC5 as one number.
  const struct {
    const char* name;
    std::string in;
    std::u32string out;
  } cases[] = {
      {"ascii", "Ab", U"Ab"},
      {"two bytes", "caf\xC3\xA9", U"caf\u00E9"},
      {"three bytes",
       "\xE2\x82\xAC"
       "5",
       U"\u20AC5"},
      {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
      {"stray continuation", "\x80x", U"\uFFFDx"},
      {"truncated at the end", "a\xE2\x82", U"a\uFFFD\uFFFD"},
      {"overlong", "\xC0\xAF", U"\uFFFD\uFFFD"},
      {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"invalid lead byte", "\xFF", U"\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeUtf8(c.in), c.out) << c.name;
}

TEST(UiFonts, TheGamesFontsResolveAndUnknownNamesFallBackWithOneLine) {
  LogCapture logs;
  EXPECT_NE(UiFontLibrary::pathFor("BebasNeue").find("BebasNeue"), std::string::npos);
  EXPECT_NE(UiFontLibrary::pathFor("Inter").find("Inter-Regular"), std::string::npos);
  // A name that tries to climb out through parent directories yields an empty path.
  EXPECT_EQ(UiFontLibrary::pathFor("../../etc/passwd"), "");
  UiFontLibrary fonts;
  UiFont* bebas = fonts.font("BebasNeue");
  ASSERT_NE(bebas, nullptr);
  EXPECT_EQ(logs.lines().size(), 0u) << logs.text();
  UiFont* missing = fonts.font("Comic Sans");
  ASSERT_NE(missing, nullptr);
  EXPECT_NE(missing->path().find("DejaVuSans"), std::string::npos);
  // Asking again returns the same fallback font, and the count below shows that the second request
  // logs nothing more.
  EXPECT_EQ(fonts.font("Comic Sans"), missing);
  EXPECT_EQ(logs.count("Comic Sans"), 1) << logs.text();

  // Requested sizes are rounded up to a fixed step, so 30 and 31 share the 32 px face. Sizes above
  // the largest step are capped, as 900 becoming 128 shows.
  const UiFontFace& face = bebas->face(30);
  EXPECT_EQ(face.pixelSize, 32.0f) << "the next size step up";
  EXPECT_EQ(&bebas->face(31), &face) << "faces are cached per step";
  EXPECT_EQ(UiFont::sizeStep(900), 128.0f);
  EXPECT_TRUE(face.glyph('A').visible());
  // Comparing addresses proves that the missing character shares the glyph of '?' and not merely
  // one that looks alike.
  EXPECT_EQ(&face.glyph(0x4E2D), &face.glyph('?')) << "characters outside the bake draw as '?'";
  EXPECT_GT(face.glyph(0x00C9).advance, 0.0f) << "Latin-1 is baked";
}

TEST(UiSprites, EveryBuiltInLookIsDrawnAndDistinct) {
  UiSpriteAtlas atlas;
  const char* names[] = {"White",     "Panel",     "Rounded",     "RoundedOutline", "Button",   "Circle",
                         "StickBase", "StickKnob", "IconFist",    "IconFoot",       "IconJump", "IconShield",
                         "IconHand",  "IconPause", "IconDiamond", "IconLock",       "IconPlay"};
  // Holds one opacity mask per sprite; equal masks collapse into one entry, so a duplicate look
  // makes the set smaller than the name list.
  std::set<std::vector<bool>> masks;
  const UiTexture& tex = atlas.texture();
  for (const char* n : names) {
    const UiSprite* s = atlas.find(n);
    ASSERT_NE(s, nullptr) << n;
    // Sprites sit in one shared texture, so their 0 to 1 coordinates are scaled to texels to find
    // the block to scan.
    const int x0 = static_cast<int>(s->uvMin.x * tex.width), y0 = static_cast<int>(s->uvMin.y * tex.height);
    const int x1 = static_cast<int>(s->uvMax.x * tex.width), y1 = static_cast<int>(s->uvMax.y * tex.height);
    int opaque = 0, clear = 0;
    std::vector<bool> mask;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const std::uint8_t a = tex.at(x, y)[3];
        // Alpha from 20 to 200 counts as neither, so soft edges can't satisfy either check. Each
        // count must exceed a twentieth of the area, for example 204 texels in a 64 by 64 sprite.
        opaque += a > 200;
        clear += a < 20;
        mask.push_back(a > 128);
      }
    const int area = (x1 - x0) * (y1 - y0);
    EXPECT_GT(opaque, area / 20) << n << " has a solid part";
    if (std::string(n) != "White") {
      EXPECT_GT(clear, area / 20) << n << " has a shape, not a filled square";
    }
    masks.insert(mask);
  }
  EXPECT_EQ(masks.size(), std::size(names)) << "no two looks are the same";
  EXPECT_TRUE(atlas.find("Panel")->sliced());
  EXPECT_FALSE(atlas.find("IconPlay")->sliced());
  EXPECT_EQ(atlas.find("Nope"), nullptr);
}

TEST_F(UiDraw, AnUnknownSpriteDrawsAPlainColourWithOneLine) {
  UiImage& img = image("Img", kCentre, kCentre, {0, 0}, {10, 10});
  img.sprite = "IconBanana";
  // This and the next line each build a draw list, so the single log line expected below also
  // shows that the report isn't repeated.
  EXPECT_EQ(quadsOf(img).size(), 1u);
  EXPECT_EQ(quadsOf(img)[0].uvMin, ui().sprites().white().uvMin);
  EXPECT_EQ(logs.count("IconBanana"), 1) << logs.text();
}

// A loader context over the fixture's world: paths are object names.
class TestReadContext : public ReadContext {
 public:
  explicit TestReadContext(World& w) : m_world(w) {}
  // Collects messages instead of failing at once, so a test can load bad input on purpose and
  // count what was reported.
  void error(std::string_view message) override { errors.emplace_back(message); }
  void pushPath(std::string_view) override {}
  void popPath() override {}
  SceneObject* resolveObject(std::string_view path) override { return m_world.findObject(path); }
  SceneObject* resolveTemplate(std::string_view) override { return nullptr; }
  std::string resolveAssetPath(std::string_view path) override { return std::string(path); }
  std::vector<std::string> errors;

 private:
  // Held by reference, so the world has to outlive the context.
  World& m_world;
};

TEST_F(UiDraw, EveryUiComponentLoadsFromJsonThroughItsDescribedFields) {
  TestReadContext ctx(w());
  // Widget and Target are created before the JSON that names them is read, because the context
  // looks names up among the objects in the world.
  SceneObject& o = spawn("Widget", &canvas().transform());
  auto& target = spawnWith<BindingTarget>("Target");
  auto load = [&](Component* c, const char* text) {
    // Errors are cleared per load, so a failure is blamed on the component being read and not on
    // an earlier one.
    ctx.errors.clear();
    EXPECT_TRUE(readFields(c->type(), c, Json::parse(text), ctx)) << c->type().name();
    EXPECT_TRUE(ctx.errors.empty()) << c->type().name() << ": " << (ctx.errors.empty() ? "" : ctx.errors[0]);
  };
  auto* r = o.addComponent<UiRect>();
  load(r, R"({"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "anchoredPosition": [0, -20],
              "size": [-40, 120], "clipChildren": true})");
  EXPECT_EQ(r->anchorMax, Vec2(1, 1));
  EXPECT_EQ(r->size, Vec2(-40, 120));
  EXPECT_TRUE(r->clipChildren);

  auto* img = o.addComponent<UiImage>();
  load(
      img,
      R"({"sprite": "Button", "imageType": "Sliced", "color": "#ff8800", "fillOrigin": "Top", "raycastTarget": false})");
  EXPECT_EQ(img->imageType, UiImageType::Sliced);
  EXPECT_EQ(img->fillOrigin, UiFillOrigin::Top);
  // The green byte 0x88 is 136, and 136 / 255 is about 0.533, so hex colours are stored as
  // written, without conversion to linear light, which would give about 0.25.
  EXPECT_NEAR(img->color.g, 0x88 / 255.0f, 1e-3f);
  EXPECT_FALSE(img->raycastTarget);

  auto* text = spawn("Label").addComponent<UiText>();
  load(text,
       R"({"text": "PAUSED", "font": "BebasNeue", "fontSize": 96, "alignment": "TopRight", "wrap": false,
                 "outlineWidth": 4, "outlineColor": [0, 0, 0, 1], "shadowOffset": [3, -3]})");
  EXPECT_EQ(text->alignment, UiAlign::TopRight);
  EXPECT_EQ(text->fontSize, 96.0f);

  auto* button = o.addComponent<UiButton>();
  load(button, R"({"interactable": true, "hoverTint": [1, 1, 0.8, 1],
                   "onClick": [{"target": "Target", "operation": "Hit", "number": 4}, {"target": "Target", "operation": "Say", "text": "hi"}]})");
  ASSERT_EQ(button->onClick.size(), 2u);
  EXPECT_EQ(button->onClick[0].target.get(), &target.object());
  // One click runs both entries, each passing its own argument: the number 4 to Hit and the text
  // to Say.
  button->Click();
  EXPECT_EQ(target.lastHit, 4);
  EXPECT_EQ(target.said, "hi");

  auto* slider = spawn("Slider").addComponent<UiSlider>();
  load(
      slider,
      R"({"value": 0.3, "fillRect": "Widget", "onValueChanged": [{"target": "Target", "operation": "SetVolume"}]})");
  // The JSON names an object, yet the field ends up holding that object's UiRect component.
  EXPECT_EQ(slider->fillRect.get(), r);

  auto* grid = spawn("Grid").addComponent<UiGridLayout>();
  load(
      grid,
      R"({"cellSize": [120, 80], "spacing": [8, 8], "columns": 4, "paddingLeft": 30, "childAlignment": "Top"})");
  EXPECT_EQ(grid->columns, 4);
  auto* row = spawn("Row").addComponent<UiHorizontalLayout>();
  load(row, R"({"spacing": 12, "paddingLeft": 40})");
  EXPECT_EQ(row->spacing, 12.0f);
  auto* c = spawn("Hud").addComponent<Canvas>();
  load(c, R"({"referenceSize": [1920, 1080], "matchHeight": 0.5, "sortOrder": 2})");
  EXPECT_EQ(c->sortOrder, 2);

  ctx.errors.clear();
  // Two errors from one call show that reading carries on after the first bad field, so a single
  // load reports both mistakes.
  EXPECT_FALSE(readFields(UiText::staticType(), text,
                          Json::parse(R"({"alignment": "Middle", "colour": [1, 1, 1]})"), ctx));
  EXPECT_EQ(ctx.errors.size(), 2u) << "an unknown alignment name and an unknown field";
}

}  // namespace

namespace kb {
namespace {

/// A content folder of its own holding one 4 x 2 picture.
class UiPictures : public test::UiFixture {
 protected:
  // The old root is saved before it is replaced, and the process id in the folder name keeps test
  // processes running at the same time apart.
  UiPictures()
      : m_previous(Content::defaultRoot()),
        m_dir(std::filesystem::temp_directory_path() / ("kb-ui-pictures-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(m_dir / "pictures");
    Image img = Image::filled(4, 2, Color(1, 0, 0, 1));
    EXPECT_TRUE(img.writePng((m_dir / "pictures" / "Wide.png").string()));
    Content::setDefaultRoot(m_dir);
  }
  ~UiPictures() override {
    // Content's default root outlives this fixture, so it has to be put back or later tests would
    // look in a deleted folder.
    Content::setDefaultRoot(m_previous);
    std::filesystem::remove_all(m_dir);
  }
  std::filesystem::path m_previous, m_dir;
};

TEST_F(UiPictures, APictureFileDrawsFromItsOwnTextureAndABadPathDrawsAPlainColourWithOneLine) {
  UiImage& pic = image("Pic", kCentre, kCentre, {0, 0}, {200, 200});
  pic.sprite = "pictures/Wide.png";
  pic.preserveAspect = true;
  const UiDrawList& list = ui().buildDrawList();
  std::vector<UiQuad> qs;
  for (const auto& q : list.quads)
    if (q.source == &pic) qs.push_back(q);
  ASSERT_EQ(qs.size(), 1u);
  // Quads name their texture by index into the same list's textures, so the index means nothing
  // for another draw list.
  const UiTexture* tex = list.textures[static_cast<std::size_t>(qs[0].texture)];
  EXPECT_EQ(tex->width, 4);
  EXPECT_EQ(tex->height, 2);
  EXPECT_NE(tex, &ui().sprites().texture());
  EXPECT_EQ(qs[0].uvMin, Vec2(0, 0));
  EXPECT_EQ(qs[0].uvMax, Vec2(1, 1));
  // A 4 by 2 picture in a 200 by 200 rect is limited by its width: 200 wide gives 200 / 2 = 100
  // high.
  EXPECT_EQ(qs[0].box.size(), Vec2(200, 100)) << "kept at the picture's 2:1";

  // One file that doesn't exist, one path leading out of the content folder and one absolute path
  // must all end in the same fallback.
  for (const char* bad : {"pictures/Missing.png", "../outside.png", "/etc/passwd.png"}) {
    UiImage& img = image(bad, kCentre, kCentre, {0, 0}, {10, 10});
    img.sprite = bad;
    // The first build is thrown away on purpose; inspecting the second shows that the fallback
    // persists and the bad path is still logged only once.
    ui().buildDrawList();
    const UiDrawList& again = ui().buildDrawList();
    int drawn = 0;
    for (const auto& q : again.quads)
      if (q.source == &img) {
        ++drawn;
        // The fallback is the atlas's white sprite, so the quad must point at the shared sprite
        // texture and not at one of its own.
        EXPECT_EQ(again.textures[static_cast<std::size_t>(q.texture)], &ui().sprites().texture()) << bad;
        EXPECT_EQ(q.uvMin, ui().sprites().white().uvMin) << bad;
      }
    EXPECT_EQ(drawn, 1) << bad;
    EXPECT_EQ(logs.count(bad), 1) << bad << "\n" << logs.text();
  }
}

}  // namespace
}  // namespace kb
