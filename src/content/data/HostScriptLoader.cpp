/*
 * Reads a host script, a JSON list whose entries each take one of two forms, into lines in file
 * order.
 */
#include "content/data/HostScriptLoader.h"

#include "content/data/ContentReader.h"

namespace tv {

namespace {
HostScriptLine ReadLine(const nlohmann::json& value, const std::string& path) {
  ContentReader r = ContentReader::ObjectAt(value, path);
  HostScriptLine line;
  // The presence of "on" alone picks the form. An entry with both "on" and "frame" is read as a
  // reply, and Finish then refuses "frame". The members of the form not chosen keep their
  // defaults.
  if (r.Has("on")) {
    line.On = r.Text("on", false);
    line.Reply = r.Text("reply", true);
  } else {
    line.Frame = r.Int("frame", Range::NonNegative());
    line.Object = r.Text("object", false);
    line.Method = r.Text("method", false);
    line.Arg = r.Text("arg", true);
  }
  r.Finish();
  return line;
}
}  // namespace

LoadResult<std::vector<HostScriptLine>> ParseHostScript(std::string_view text, const std::string& fileName) {
  return ReadContent<std::vector<HostScriptLine>>(text, fileName, [](const nlohmann::json& root) {
    // The root is a list, so no ContentReader can wrap it and the check is made here. Paths start
    // at the index, as in "[2].frame must be >= 0".
    if (!root.is_array()) throw ContentError("the script must be a list");
    std::vector<HostScriptLine> lines;
    for (size_t i = 0; i < root.size(); ++i) lines.push_back(ReadLine(root[i], "[" + std::to_string(i) + "]"));
    return lines;
  });
}

LoadResult<std::vector<HostScriptLine>> LoadHostScript(const std::filesystem::path& file) {
  return LoadContentFile<std::vector<HostScriptLine>>(file, ParseHostScript);
}

}  // namespace tv
