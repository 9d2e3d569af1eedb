/*
 * Reads the expected size and SHA-256 of the HD map bundle, accepting them only in a form that can
 * be compared directly.
 */
#include "content/data/HdMapSettingsLoader.h"

#include "content/data/ContentReader.h"

namespace tv {

LoadResult<HdMapSettings> ParseHdMapSettings(std::string_view text, const std::string& fileName) {
  return ReadContent<HdMapSettings>(text, fileName, [](const nlohmann::json& doc) {
    ContentReader r(doc, "");
    HdMapSettings out;
    // Taken through Any because Int stops at the largest int, which would refuse a bundle of
    // 3000000000 bytes. The unsigned test turns away negative numbers, fractions and texts.
    const nlohmann::json& size = r.Any("HDMapBundleSize");
    if (!size.is_number_unsigned() || size.get<uint64_t>() == 0)
      r.Fail("HDMapBundleSize", "must be a whole number of bytes above 0");
    out.HDMapBundleSize = size.get<uint64_t>();
    out.HDMapBundleSha256 = r.Text("HDMapBundleSha256", false);
    // Upper-case digits fail as well, so equal hashes are equal texts. A SHA-256 is 32 bytes,
    // hence 64 digits.
    const bool hex = out.HDMapBundleSha256.find_first_not_of("0123456789abcdef") == std::string::npos;
    if (out.HDMapBundleSha256.size() != 64 || !hex)
      r.Fail("HDMapBundleSha256", "must be 64 lower-case hexadecimal digits");
    r.Finish();
    return out;
  });
}

LoadResult<HdMapSettings> LoadHdMapSettings(const std::filesystem::path& file) {
  return LoadContentFile<HdMapSettings>(
      file, [](std::string_view t, const std::string& n) { return ParseHdMapSettings(t, n); });
}

}  // namespace tv
