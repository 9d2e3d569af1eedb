/*
 * Reads and writes the bundle container. Open pulls the header and the entry table through a
 * Source, either a file or bytes in memory, checks them, and hands the Source to the BundleFile
 * only when all of it holds. Payloads stay unread until Read fetches one and compares its hash.
 * Writer collects entries, and its Bytes lays them out in the same format, sorted by name, the
 * order that Find's binary search rests on.
 */
#include "platform/assets/BundleFile.h"

#include <algorithm>
#include <cstring>

namespace tv {

namespace {
// The stream stays open and every Read moves its position, so two threads must not read from one
// source at the same time.
class FileSource final : public BundleFile::Source {
 public:
  explicit FileSource(const std::filesystem::path& file) : in_(file, std::ios::binary) {
    // The size is taken once, at opening, and bounds every later read.
    in_.seekg(0, std::ios::end);
    size_ = in_ ? static_cast<uint64_t>(in_.tellg()) : 0;
  }
  bool Ok() const { return static_cast<bool>(in_); }
  uint64_t Size() const override { return size_; }
  bool Read(uint64_t offset, void* out, size_t size) override {
    // Compared by subtraction because offset + size could wrap around. With a size_ of 100, offset
    // 90 and size 20, the test is 20 > 10 and the read is refused.
    if (offset > size_ || size > size_ - offset) return false;
    // An earlier failed read leaves its error bits set, and seekg does nothing while they are.
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(static_cast<char*>(out), static_cast<std::streamsize>(size));
    return static_cast<bool>(in_);
  }

 private:
  std::ifstream in_;
  uint64_t size_ = 0;
};

class BytesSource final : public BundleFile::Source {
 public:
  explicit BytesSource(std::vector<uint8_t> b) : bytes_(std::move(b)) {}
  uint64_t Size() const override { return bytes_.size(); }
  bool Read(uint64_t offset, void* out, size_t size) override {
    if (offset > bytes_.size() || size > bytes_.size() - offset) return false;
    // An empty vector may have a null data pointer, which memcpy must not be given.
    if (size) std::memcpy(out, bytes_.data() + offset, size);
    return true;
  }

 private:
  std::vector<uint8_t> bytes_;
};

// Starts at the highest byte: 34 12 gives 0x12 first, then 0x1234.
uint64_t Le(const uint8_t* p, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

// The inverse of Le. The value must fit in n bytes, since higher ones are dropped.
void PutLe(std::vector<uint8_t>& out, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Well-formed UTF-8 (no overlong forms or surrogates) with no control characters: names are
// printed in logs.
bool ValidName(const std::string& s) {
  if (s.empty() || s.size() > BundleFile::MaxNameLength) return false;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<uint8_t>(s[i]);
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7F) return false;
      ++i;
      continue;
    }
    // extra counts the continuation bytes the lead byte announces; cp starts with the lead byte's
    // own payload bits.
    int extra = 0;
    uint32_t cp = 0;
    if ((c & 0xE0) == 0xC0)
      extra = 1, cp = c & 0x1Fu;
    else if ((c & 0xF0) == 0xE0)
      extra = 2, cp = c & 0x0Fu;
    else if ((c & 0xF8) == 0xF0)
      extra = 3, cp = c & 0x07u;
    else
      return false;
    // The last continuation byte sits at i + extra and must still be inside the string.
    if (i + static_cast<size_t>(extra) >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto b = static_cast<uint8_t>(s[i + static_cast<size_t>(k)]);
      if ((b & 0xC0) != 0x80) return false;
      cp = cp << 6 | (b & 0x3Fu);
    }
    // Indexed by extra: the smallest code point that needs that many continuation bytes. C1 BF
    // decodes to 0x7F, below 0x80, and is refused as overlong.
    const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}
}  // namespace

std::unique_ptr<BundleFile::Source> BundleFile::FromFile(const std::filesystem::path& file) {
  auto s = std::make_unique<FileSource>(file);
  if (!s->Ok()) return nullptr;
  return s;
}

std::unique_ptr<BundleFile::Source> BundleFile::FromBytes(std::vector<uint8_t> bytes) {
  return std::make_unique<BytesSource>(std::move(bytes));
}

std::unique_ptr<BundleFile> BundleFile::Open(std::unique_ptr<Source> source, std::string& error) {
  if (!source) {
    error = "cannot be read";
    return nullptr;
  }
  uint8_t head[16];
  if (!source->Read(0, head, sizeof head) || std::memcmp(head, Magic, sizeof Magic) != 0) {
    error = "not a bundle (no TVBNDL01 header)";
    return nullptr;
  }
  auto bundle = std::unique_ptr<BundleFile>(new BundleFile);
  bundle->version_ = static_cast<uint32_t>(Le(head + 8, 4));
  const uint32_t count = static_cast<uint32_t>(Le(head + 12, 4));
  // Checked before the loop, so a false count cannot make it run long.
  if (count > MaxEntries) {
    error = "claims " + std::to_string(count) + " entries (at most " + std::to_string(MaxEntries) + ")";
    return nullptr;
  }
  // Walks the table; after the loop it is the first byte behind it, the lowest offset a payload
  // may have.
  uint64_t at = sizeof head;
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t len[2];
    // The comma expression sets the error first and then returns null.
    if (!source->Read(at, len, 2)) return error = "the entry table is cut short", nullptr;
    const size_t n = static_cast<size_t>(Le(len, 2));
    Entry e;
    e.Name.resize(n);
    // The fixed tail of an entry: kind at 0, offset at 1, length at 9, hash at 17.
    uint8_t rest[1 + 8 + 8 + 32];
    if (n == 0 || n > MaxNameLength || !source->Read(at + 2, e.Name.data(), n) ||
        !source->Read(at + 2 + n, rest, sizeof rest))
      return error = "entry " + std::to_string(i) + " is cut short or has a bad name length", nullptr;
    // A five-letter name moves on by 2 + 5 + 49 = 56 bytes.
    at += 2 + n + sizeof rest;
    if (!ValidName(e.Name))
      return error = "entry " + std::to_string(i) + " has a name that is not valid UTF-8 text", nullptr;
    if (rest[0] < 1 || rest[0] > 4)
      return error = "entry " + e.Name + " has an unknown kind " + std::to_string(rest[0]), nullptr;
    e.Type = static_cast<Kind>(rest[0]);
    e.Offset = Le(rest + 1, 8);
    e.Length = Le(rest + 9, 8);
    std::memcpy(e.Hash.data(), rest + 17, 32);
    // Strictly smaller refuses duplicates as well as disorder; Find needs both.
    if (!bundle->entries_.empty() && !(bundle->entries_.back().Name < e.Name))
      return error = "entry " + e.Name + " is out of order or repeated", nullptr;
    bundle->entries_.push_back(std::move(e));
  }
  // Every payload lies after the table, inside the file, and no two overlap.
  std::vector<const Entry*> byOffset;
  for (const Entry& e : bundle->entries_) {
    // The offset is compared with the size before it is subtracted from it, so the subtraction
    // cannot wrap.
    if (e.Length > MaxPayload || e.Offset < at || e.Offset > source->Size() || e.Length > source->Size() - e.Offset)
      return error = "entry " + e.Name + " points outside the file or is too long", nullptr;
    byOffset.push_back(&e);
  }
  // Once sorted by offset, any overlap shows between neighbours, so one pass is enough. A payload
  // at 100 of length 50 may be followed by one at 150, not at 149.
  std::sort(byOffset.begin(), byOffset.end(), [](const Entry* a, const Entry* b) { return a->Offset < b->Offset; });
  for (size_t i = 1; i < byOffset.size(); ++i)
    if (byOffset[i - 1]->Offset + byOffset[i - 1]->Length > byOffset[i]->Offset)
      return error = "entries " + byOffset[i - 1]->Name + " and " + byOffset[i]->Name + " overlap", nullptr;
  bundle->source_ = std::move(source);
  return bundle;
}

// The pointer refers into the table and lives as long as the bundle does.
const BundleFile::Entry* BundleFile::Find(const std::string& name) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), name,
                             [](const Entry& e, const std::string& n) { return e.Name < n; });
  return it != entries_.end() && it->Name == name ? &*it : nullptr;
}

bool BundleFile::Read(const Entry& e, std::vector<uint8_t>& out, std::string& error) {
  // Open has bounded the length by MaxPayload, so pass only entries of this bundle. When false is
  // returned, the contents of out must not be used.
  out.resize(static_cast<size_t>(e.Length));
  if (!source_->Read(e.Offset, out.data(), out.size())) {
    error = "entry " + e.Name + " cannot be read";
    return false;
  }
  if (Sha256::Of(out.data(), out.size()) != e.Hash) {
    error = "entry " + e.Name + " does not match its hash";
    return false;
  }
  return true;
}

void BundleFile::Writer::Add(std::string name, Kind kind, std::vector<uint8_t> payload) {
  entries_.push_back({std::move(name), kind, std::move(payload)});
}

// Sorts pointers, so payloads are not moved and Bytes can be called again after more Adds. Names
// are not checked here: Open refuses repeated, empty or overlong ones.
std::vector<uint8_t> BundleFile::Writer::Bytes(uint32_t version) const {
  std::vector<const Pending*> sorted;
  for (const Pending& p : entries_) sorted.push_back(&p);
  std::sort(sorted.begin(), sorted.end(), [](const Pending* a, const Pending* b) { return a->Name < b->Name; });
  // Offsets count from the start of the file, so the table's size must be known before the first
  // entry is written. One entry with a five-letter name puts its payload at 16 + 56 = 72.
  uint64_t table = 16;
  for (const Pending* p : sorted) table += 2 + p->Name.size() + 1 + 8 + 8 + 32;
  std::vector<uint8_t> out(Magic, Magic + sizeof Magic);
  PutLe(out, version, 4);
  PutLe(out, sorted.size(), 4);
  uint64_t offset = table;
  for (const Pending* p : sorted) {
    PutLe(out, p->Name.size(), 2);
    out.insert(out.end(), p->Name.begin(), p->Name.end());
    out.push_back(static_cast<uint8_t>(p->Type));
    PutLe(out, offset, 8);
    PutLe(out, p->Payload.size(), 8);
    const Sha256::Digest h = Sha256::Of(p->Payload.data(), p->Payload.size());
    out.insert(out.end(), h.begin(), h.end());
    offset += p->Payload.size();
  }
  // Must follow the same order in which the offsets were handed out above.
  for (const Pending* p : sorted) out.insert(out.end(), p->Payload.begin(), p->Payload.end());
  return out;
}

}  // namespace tv
