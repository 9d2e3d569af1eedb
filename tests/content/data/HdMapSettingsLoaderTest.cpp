/*
 * Feeds small JSON texts to ParseHdMapSettings and checks that one well-formed text loads with its
 * exact values while each malformed one is refused. Every row runs through the same loop, where
 * its error text decides which set of checks applies.
 */
#include <gtest/gtest.h>

#include "content/data/HdMapSettingsLoader.h"

namespace tv {
namespace {

const std::string kHash = "7788d1b09d1a5ff4e449162f82657e364505ab9008ec3ebc69f5612dbca063c7";

TEST(HdMapSettings, TheBakesSizeAndHashAreReadStrictly) {
  struct Case {
    std::string Text;
    const char* Error;  // empty: it loads
  };
  // Each bad row breaks one thing only, so the error can have no other cause. Dropping the first
  // character of kHash leaves 63, and the capitals row has the right length but the wrong case.
  const Case cases[] = {
      {R"({"HDMapBundleSize": 79709194, "HDMapBundleSha256": ")" + kHash + R"("})", ""},
      {R"({"HDMapBundleSize": 0, "HDMapBundleSha256": ")" + kHash + R"("})", "HDMapBundleSize must be a whole number"},
      {R"({"HDMapBundleSize": -5, "HDMapBundleSha256": ")" + kHash + R"("})", "HDMapBundleSize must be a whole number"},
      {R"({"HDMapBundleSize": 1.5, "HDMapBundleSha256": ")" + kHash + R"("})",
       "HDMapBundleSize must be a whole number"},
      {R"({"HDMapBundleSize": 10, "HDMapBundleSha256": ")" + kHash.substr(1) + R"("})", "64 lower-case"},
      {R"({"HDMapBundleSize": 10, "HDMapBundleSha256": "7788D1B09D1A5FF4E449162F82657E364505AB9008EC3EBC69F5612DBCA063C7"})",
       "64 lower-case"},
      {R"({"HDMapBundleSize": 10})", "HDMapBundleSha256 is missing"},
      {R"({"HDMapBundleSize": 10, "HDMapBundleSha256": ")" + kHash + R"(", "Extra": 1})", "Extra is not a known field"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    auto r = ParseHdMapSettings(c.Text, "hd/settings.json");
    if (!*c.Error) {
      ASSERT_TRUE(r.Ok()) << r.Error;
      EXPECT_EQ(r.Value.HDMapBundleSize, 79709194u);
      EXPECT_EQ(r.Value.HDMapBundleSha256, kHash);
      continue;
    }
    EXPECT_FALSE(r.Ok());
    EXPECT_NE(r.Error.find(c.Error), std::string::npos) << r.Error;
    // The message must begin with the name passed to the parser, whereas the reason may stand
    // anywhere after it.
    EXPECT_EQ(r.Error.rfind("hd/settings.json: ", 0), 0u) << r.Error;
  }
}

}  // namespace
}  // namespace tv
