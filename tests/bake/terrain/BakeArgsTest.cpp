/*
 * Puts BakeArgs through broken and sound command lines. A test builds it from the arguments, asks
 * for the options a bake mode would, and calls Finish last, since that call gives the verdict and
 * fills in the error text.
 */
#include "bake/terrain/BakeArgs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tv;

// Every mode asks for its options before it looks at the error, so a broken command line must
// still answer them.
TEST(BakeArgs, BrokenCommandLinesAnswerQuestionsAndFailWithTheirReason) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {.args = {"--content", "x", "--out"}, .error = "--out needs a value"},
      {.args = {"--out", "a.bin", "stray"}, .error = "stray is not an option"},
      {.args = {"--seed", "7", "--out", "a.bin", "--color", "red"}, .error = "--color is not an option of this mode"},
      {.args = {"--seed", "-"}, .error = "--seed wants a whole number"},
      {.args = {"--jobs", "0"}, .error = "--jobs wants a number from 1 to 256"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front() + " ... " + c.args.back());
    BakeArgs a(c.args);
    // These questions cover --out, --content, --seed and --jobs, which leaves --color in the third
    // case as the pair nobody asked for.
    a.Value("--out");
    a.ContentDir();
    a.Seed();
    a.Jobs(2);
    std::string error;
    EXPECT_FALSE(a.Finish(error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(BakeArgs, ReadsEveryPairItIsAskedFor) {
  BakeArgs a({"--content", "c", "--seed", "42", "--jobs", "3", "--out", "o.bin"});
  EXPECT_EQ(a.ContentDir(), "c");
  EXPECT_EQ(a.Seed(), 42u);
  // The argument 1 differs from the expected 3, so the answer must come from the command line.
  EXPECT_EQ(a.Jobs(1), 3);
  EXPECT_EQ(a.Value("--out"), "o.bin");
  std::string error;
  EXPECT_TRUE(a.Finish(error)) << error;
}
