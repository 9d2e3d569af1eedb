/*
 * Checks how text files are merged one after another, with each parse receiving the texts gathered
 * so far, and how a lookup behaves when its key is absent.
 */
#include <gtest/gtest.h>

#include "content/data/TextsLoader.h"
#include "platform/core/Log.h"

namespace tv {

TEST(Texts, EachFileAddsFlatTextsAndAKeyMayComeFromOneFileOnly) {
  auto first = ParseTexts(R"({"Close": "关闭", "Title": "反馈"})", "texts/a.json", {});
  ASSERT_TRUE(first.Ok()) << first.Error;
  struct Case {
    const char* text;
    const char* error;  // "" when the file is fine
  } cases[] = {
      {R"({"Continue": "继续"})", ""},
      {R"({"Close": "关上"})", "texts/b.json: Close is given by another file of the folder too"},
      {R"({"Count": 3})", "texts/b.json: Count must be a text"},
      {R"({"Empty": ""})", "texts/b.json: Empty must not be empty"},
      {R"(["Close"])", "texts/b.json: the file must be an object of texts"},
      {R"({"Close": )", "texts/b.json: not valid JSON"},
  };
  for (const Case& c : cases) {
    auto r = ParseTexts(c.text, "texts/b.json", first.Value);
    // An empty expected error matches any message, so the good row is really judged by the next
    // line, which also shows that texts from the first file are carried over.
    EXPECT_EQ(r.Error.rfind(c.error, 0), 0u) << c.text << " -> " << r.Error;
    if (!*c.error) { EXPECT_EQ(r.Value.Get("Close"), "关闭"); }
  }
}

TEST(Texts, AMissingCaptionShowsItsKeyAndIsReportedOnce) {
  Log::SetEcho(false);
  GameTexts texts;
  // Must exist before the first lookup, or the single report would be missed and the count would
  // be 0.
  Log::Capture cap;
  EXPECT_EQ(texts.Get("FeedbackTitle"), "FeedbackTitle");
  EXPECT_EQ(texts.Get("FeedbackTitle"), "FeedbackTitle");
  int reports = 0;
  for (const auto& e : cap.Entries()) reports += e.Message.find("FeedbackTitle") != std::string::npos;
  EXPECT_EQ(reports, 1);
  Log::SetEcho(true);
}

}  // namespace tv
