/*
 * Bakes the menu sprites, level pictures and aircraft icons into page images plus a JSON index,
 * and reports the names that nothing supplies. BakeAtlas reads the alias file first, gathers
 * pixels from the sprite sources and the aircraft renderer, has PackAtlas place them, then adds
 * the aliases as extra index entries. The finished list is checked against the names UsedNames
 * collects by scanning source and content text. Problems gather in the result's Failures: a bad
 * alias file or a packing error ends the bake before anything is written, while the others let it
 * run on.
 */
#include "bake/atlas/AtlasBake.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "bake/atlas/AircraftIcons.h"
#include "bake/atlas/AtlasPacker.h"
#include "bake/atlas/SpriteSources.h"
#include "content/data/ContentReader.h"
#include "platform/render/PngFile.h"

namespace tv {

namespace {
struct AtlasContent {
  std::map<std::string, std::string> Aliases;  // name -> the sprite it shows
  std::vector<std::string> Required;           // names only data asks for (the minimap's)
};

LoadResult<AtlasContent> LoadAtlasContent(const std::filesystem::path& file) {
  return LoadContentFile<AtlasContent>(file, [](std::string_view text, const std::string& name) {
    return ReadContent<AtlasContent>(text, name, [](const nlohmann::json& j) {
      AtlasContent a;
      ContentReader r(j, "");
      const nlohmann::json& aliases = r.Any("Aliases");
      if (!aliases.is_object()) r.Fail("Aliases", "must be an object of name -> sprite");
      // The map keeps its keys sorted, so BakeAtlas meets the aliases in name order however the
      // file lists them.
      for (auto it = aliases.begin(); it != aliases.end(); ++it)
        a.Aliases[it.key()] = ContentReader::TextAt(it.value(), "Aliases." + it.key(), false);
      const nlohmann::json& required = r.List("Required");
      for (size_t i = 0; i < required.size(); ++i)
        a.Required.push_back(ContentReader::TextAt(required[i], "Required[" + std::to_string(i) + "]", false));
      r.Finish();
      return a;
    });
  });
}

std::vector<PackInput> DrawSources(const std::vector<SpriteSource>& sources) {
  std::vector<PackInput> out;
  for (const SpriteSource& s : sources) {
    // A fresh canvas of the source's own size, so no drawing can leave marks on the next sprite.
    SpriteCanvas canvas(s.Width, s.Height);
    s.Draw(canvas);
    out.push_back({.Name = s.Name,
                   .Pixels = canvas.ToImage(),
                   .BorderLeft = s.BorderLeft,
                   .BorderRight = s.BorderRight,
                   .BorderTop = s.BorderTop,
                   .BorderBottom = s.BorderBottom,
                   .PivotX = s.PivotX,
                   .PivotY = s.PivotY,
                   .Trim = s.Trim});
  }
  return out;
}

// Without offscreen rendering the aircraft get a plain silhouette, so the game still has icons.
void SilhouetteIcons(const std::vector<PlaneInternalData>& planes, std::vector<PackInput>& out) {
  for (const PlaneInternalData& p : planes) {
    // The picture is the same for each aircraft and only the name differs. Trim is off, so the
    // index gives the full 256 x 160 cell with zero padding.
    SpriteCanvas c(256, 160);
    c.Polygon({{20, 86}, {40, 72}, {200, 70}, {236, 80}, {200, 92}, {30, 96}}, Color(0.9f, 0.93f, 0.97f));
    c.Polygon({{28, 78}, {16, 36}, {36, 36}, {60, 74}}, Color(0.9f, 0.93f, 0.97f));
    c.Polygon({{100, 84}, {140, 84}, {90, 130}, {70, 130}}, Color(0.8f, 0.84f, 0.9f));
    out.push_back({.Name = p.IconSpriteName, .Pixels = c.ToImage(), .Trim = false});
  }
}

// Every quoted text that follows `prefix` in `text` (the prefix ends with the opening quote).
void QuotedAfter(const std::string& text, std::string_view prefix, std::vector<std::string>& out) {
  // The search resumes one character after the last match, so repeated names are all reported; the
  // callers drop duplicates through their maps and sets. For the prefix "Icon": " the text "Icon":
  // "LevelIcon_Fire" yields LevelIcon_Fire.
  for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
    const size_t start = at + prefix.size(), end = text.find('"', start);
    // An empty name asks for nothing, and a prefix with no closing quote after it is ignored.
    if (end != std::string::npos && end > start) out.push_back(text.substr(start, end - start));
  }
}

// Puts a backslash before quotes and backslashes so that a name cannot end its JSON string early:
// a"b is written as "a\"b".
std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char ch : s) {
    if (ch == '"' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "\"";
}

// Writes the index by hand, one sprite to a line in the order given, so sorted input gives a
// stable file. Border and Padding are both listed left, right, top, bottom, and Page is a position
// in the Pages list.
std::string IndexJson(const std::vector<PackedSprite>& sprites, int pages) {
  std::ostringstream o;
  o << "{\n  \"Pages\": [";
  // These names must stay the same as those BakeAtlas gives the page files, or the index points at
  // images that are not there.
  for (int i = 0; i < pages; ++i) o << (i ? ", " : "") << "\"atlas_" << i << ".png\"";
  o << "],\n  \"Sprites\": [\n";
  for (size_t i = 0; i < sprites.size(); ++i) {
    const PackedSprite& s = sprites[i];
    char pivot[64];
    // Three decimals fix the pivot's form in the file, so the default pivot reads [0.500, 0.500].
    std::snprintf(pivot, sizeof pivot, "[%.3f, %.3f]", static_cast<double>(s.PivotX), static_cast<double>(s.PivotY));
    o << "    {\"Name\": " << Quote(s.Name) << ", \"Page\": " << s.Page << ", \"Rect\": [" << s.X << ", " << s.Y << ", "
      << s.Width << ", " << s.Height << "], \"Border\": [" << s.BorderLeft << ", " << s.BorderRight << ", "
      << s.BorderTop << ", " << s.BorderBottom << "], \"Padding\": [" << s.PadLeft << ", " << s.PadRight << ", "
      << s.PadTop << ", " << s.PadBottom << "], \"Pivot\": " << pivot << "}" << (i + 1 < sprites.size() ? "," : "")
      << "\n";
  }
  o << "  ]\n}\n";
  return o.str();
}

// Every name the game's code and content ask for, with the file that asks first.
std::map<std::string, std::string> UsedNames(const std::filesystem::path& source, const std::filesystem::path& content,
                                             const std::vector<PlaneInternalData>& planes, const AtlasContent& atlas) {
  // emplace keeps the first entry for a name, so the order of the steps below decides who is
  // reported: source files, then the roster, the levels and last the atlas file's Required list.
  std::map<std::string, std::string> used;
  std::set<std::string> painted;
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  // Without a source folder no code is scanned, and only the names from content are checked.
  if (fs::is_directory(source))
    for (const auto& e : fs::recursive_directory_iterator(source)) {
      const std::string ext = e.path().extension().string();
      if (e.is_regular_file() && (ext == ".cpp" || ext == ".h") &&
          e.path().string().find("/bake/") == std::string::npos)
        files.push_back(e.path());
    }
  // Directory iteration comes in no fixed order. Sorting makes the file reported for a shared name
  // the same on every run.
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) {
    std::ifstream in(f);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> names, paints;
    ScanSpriteNames(text.str(), names, paints);
    // The path is taken relative to the folder above the source, so with source game/src the file
    // game/src/ui/A.cpp is reported as src/ui/A.cpp.
    for (const std::string& n : names) used.emplace(n, fs::relative(f, source.parent_path()).generic_string());
    painted.insert(paints.begin(), paints.end());
  }
  for (const PlaneInternalData& p : planes) used.emplace(p.IconSpriteName, "content/roster.json");
  // The level file is searched as plain text, not parsed, so the key must be written exactly as
  // "Icon": with one space before the value's quote.
  std::ifstream levels(content / "levels.json");
  std::stringstream lt;
  lt << levels.rdbuf();
  std::vector<std::string> icons;
  QuotedAfter(lt.str(), "\"Icon\": \"", icons);
  for (const std::string& icon : icons) used.emplace(icon, "content/levels.json");
  for (const std::string& r : atlas.Required) used.emplace(r, "content/ui/atlas.json");
  // Painted names are removed only after every file and content source has been read, since one
  // file may paint a sprite that another asks for.
  for (const std::string& p : painted) used.erase(p);
  return used;
}

// Binary mode keeps line ends as they are, so the file has the same bytes on each platform. A file
// that cannot be opened gives false, because writing to the failed stream fails too.
bool WriteText(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}
}  // namespace

void ScanSpriteNames(const std::string& text, std::vector<std::string>& used, std::vector<std::string>& painted) {
  // Plain substring matches, so the spacing in the scanned code must agree exactly. "SpriteName =
  // " also finds longer identifiers that end that way, such as IconSpriteName. A new way of naming
  // sprites in the game's code needs its prefix here, or its names go unchecked.
  for (const char* prefix :
       {".sprite = \"", "SetSpriteName(\"", "SpriteName = \"", ".icon = \"", "{atlas, \"", "SpriteName{\""})
    QuotedAfter(text, prefix, used);
  QuotedAfter(text, "SpritePainter::Paint(atlas, \"", painted);
  // A file that paints sprites may name them in a table ({"icon_pause", border, shader}).
  if (text.find("SpritePainter::Paint(") != std::string::npos) QuotedAfter(text, "{\"", painted);
  // A block of sprite-name constants (the menus' Style::Sprites).
  for (size_t at = text.find("namespace Sprites {"); at != std::string::npos;
       at = text.find("namespace Sprites {", at + 1)) {
    // The block is taken to end at the first closing brace, so its constants must not contain one;
    // with no brace at all the rest of the text is searched.
    const size_t end = text.find('}', at);
    QuotedAfter(text.substr(at, end == std::string::npos ? std::string::npos : end - at), "= \"", used);
  }
}

AtlasBakeResult BakeAtlas(const std::filesystem::path& content, const std::filesystem::path& source,
                          const std::filesystem::path& outDir, const std::vector<PlaneInternalData>& planes) {
  AtlasBakeResult result;
  const LoadResult<AtlasContent> atlas = LoadAtlasContent(content / "ui" / "atlas.json");
  if (!atlas.Ok()) {
    result.Failures.push_back(atlas.Error);
    return result;
  }
  std::vector<PackInput> inputs = DrawSources(InterfaceSprites());
  for (PackInput& p : DrawSources(LevelIllustrations())) inputs.push_back(std::move(p));
  std::string error;
  // Failing to render is a report line and not a failure, so a machine without offscreen OpenGL
  // can still finish the bake.
  if (!RenderAircraftIcons(planes, inputs, error)) {
    result.Lines.push_back("atlas: the aircraft icons are silhouettes (no offscreen rendering: " + error + ")");
    SilhouetteIcons(planes, inputs);
  }
  PackResult packed = PackAtlas(std::move(inputs));
  if (!packed.Error.empty()) {
    result.Failures.push_back("atlas: " + packed.Error);
    return result;
  }
  // Points into packed.Sprites, which must stay unchanged while the map is used; the aliases go
  // into the separate copy below. An alias can therefore name only a packed sprite, not another
  // alias.
  std::map<std::string, const PackedSprite*> byName;
  for (const PackedSprite& s : packed.Sprites) byName[s.Name] = &s;
  std::vector<PackedSprite> sprites = packed.Sprites;
  for (const auto& [alias, target] : atlas.Value.Aliases) {
    auto it = byName.find(target);
    if (it == byName.end()) {
      result.Failures.push_back("atlas: alias \"" + alias + "\" names no sprite (\"" + target + "\")");
      continue;
    }
    // The copy keeps page, rectangle, border, padding and pivot, so an alias shows the same pixels
    // and takes no room on a page.
    PackedSprite copy = *it->second;
    copy.Name = alias;
    sprites.push_back(copy);
  }
  // The packer's list was in name order, but the aliases were appended at its end.
  std::sort(sprites.begin(), sprites.end(),
            [](const PackedSprite& a, const PackedSprite& b) { return a.Name < b.Name; });
  std::set<std::string> have;
  for (const PackedSprite& s : sprites) have.insert(s.Name);
  for (const auto& [name, where] : UsedNames(source, content, planes, atlas.Value))
    if (!have.count(name)) {
      ++result.Missing;
      result.Failures.push_back("atlas: no sprite \"" + name + "\" (asked for by " + where + ")");
    }
  // The folder must exist before the files are opened, since opening a file for writing does not
  // create it.
  std::filesystem::create_directories(outDir);
  for (size_t i = 0; i < packed.Pages.size(); ++i) {
    const std::filesystem::path page = outDir / ("atlas_" + std::to_string(i) + ".png");
    if (!WritePng(page.string(), packed.Pages[i]))
      result.Failures.push_back("atlas: " + page.string() + " not written");
  }
  if (!WriteText(outDir / "atlas.json", IndexJson(sprites, static_cast<int>(packed.Pages.size()))))
    result.Failures.push_back("atlas: the index could not be written");
  // Aliases are counted too: 60 packed sprites with 5 aliases report 65.
  result.Sprites = static_cast<int>(sprites.size());
  result.Pages = static_cast<int>(packed.Pages.size());
  result.Lines.push_back("atlas: sprites=" + std::to_string(result.Sprites) + " pages=" + std::to_string(result.Pages) +
                         " missing=" + std::to_string(result.Missing));
  return result;
}

}  // namespace tv
