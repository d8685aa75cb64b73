/*
 * Feeds valid, malformed and out-of-range text to the real, integer and unsigned number parsers.
 * Each parser returns an empty string on success or a reason for refusal, and hands the number
 * back through its last argument. The tables check a fragment of the reason, so rewording a
 * message can break them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/app/NumberText.h"

using namespace kb;

namespace {

TEST(NumberText, OnlyWholeFiniteNumbersInRangePass) {
  struct Case {
    std::string text;
    bool ok;
    const char* reasonPart;
  };
  // 1e300 fits a double and fails on the range, but 1e400 overflows to infinity, so its reason is
  // "finite".
  const Case reals[] = {
      {"5", true, ""},
      {"0.25", true, ""},
      {"1e3", true, ""},
      {"nan", false, "finite"},
      {"-inf", false, "finite"},
      {"inf", false, "finite"},
      {"1e300", false, "outside"},
      {"1e400", false, "finite"},
      {"-0.5", false, "outside"},
      {"", false, "not a number"},
      {"5s", false, "not a number"},
      {" 5", false, "not a number"},
  };
  for (const Case& c : reals) {
    // Starts outside the accepted 0 to 1e7, so a write on refusal would show.
    double v = -1;
    std::string why = parseRealText(c.text, 0, 1e7, v);
    EXPECT_EQ(why.empty(), c.ok) << c.text << ": " << why;
    if (!c.ok) {
      EXPECT_NE(why.find(c.reasonPart), std::string::npos) << c.text << ": " << why;
      EXPECT_EQ(v, -1) << "a refused text leaves the value alone";
    }
  }

  // The 23-digit number overflows 64 bits and must still be called out of range, not malformed.
  const Case integers[] = {
      {"0", true, ""},
      {"1000000000", true, ""},
      {"1000000001", false, "outside"},
      {"-1", false, "outside"},
      {"1.5", false, "whole"},
      {"1e3", false, "whole"},
      {"99999999999999999999999", false, "outside"},
      {"0x10", false, "whole"},
  };
  for (const Case& c : integers) {
    std::int64_t v = 0;
    std::string why = parseIntegerText(c.text, 0, 1'000'000'000, v);
    EXPECT_EQ(why.empty(), c.ok) << c.text << ": " << why;
    if (!c.ok) {
      EXPECT_NE(why.find(c.reasonPart), std::string::npos) << c.text << ": " << why;
    }
  }

  std::uint64_t seed = 0;
  EXPECT_TRUE(parseUnsignedText("18446744073709551615", seed).empty());
  EXPECT_EQ(seed, UINT64_MAX);
  EXPECT_NE(parseUnsignedText("18446744073709551616", seed).find("outside"), std::string::npos);
  EXPECT_FALSE(parseUnsignedText("-1", seed).empty()) << "no wrap to 2^64 - 1";
  EXPECT_FALSE(parseUnsignedText("+1", seed).empty());
}

TEST(NumberText, ALongBadTokenIsQuotedInPart) {
  // 100000 nines and the "x" make the 100001 bytes that the message reports.
  const std::string huge(100000, '9');
  double v = 0;
  std::string why = parseRealText(huge + "x", 0, 1, v);
  EXPECT_LT(why.size(), 160u) << why;
  EXPECT_NE(why.find("'9999"), std::string::npos) << why;
  EXPECT_NE(why.find("(100001 bytes)"), std::string::npos) << why;
}

}  // namespace
