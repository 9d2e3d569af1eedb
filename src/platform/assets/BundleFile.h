#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Sha256.h"

namespace tv {

// The bundle container, version 1, little-endian: "TVBNDL01", u32 bundle version, u32 entry
// count; the entries sorted by name, each a u16 length and the UTF-8 name, u8 kind, u64 offset,
// u64 length and the SHA-256 of the payload; then the payloads. The reader trusts nothing: every
// count and length is bounded, the names are valid, sorted and unique, the kinds known, the
// payloads inside the file and apart, and a payload is handed out only when its hash matches.
class BundleFile {
 public:
  enum class Kind : uint8_t { Mesh = 1, Texture = 2, Material = 3, Template = 4 };
  struct Entry {
    std::string Name;
    Kind Type = Kind::Mesh;
    uint64_t Offset = 0, Length = 0;
    Sha256::Digest Hash{};
  };
  static constexpr uint32_t MaxEntries = 4096;
  static constexpr size_t MaxNameLength = 255;
  static constexpr uint64_t MaxPayload = 64ull << 20;
  static constexpr char Magic[8] = {'T', 'V', 'B', 'N', 'D', 'L', '0', '1'};

  // Where the bytes come from: a file read piece by piece, or bytes in memory.
  class Source {
   public:
    virtual ~Source() = default;
    virtual uint64_t Size() const = 0;
    virtual bool Read(uint64_t offset, void* out, size_t size) = 0;
  };
  static std::unique_ptr<Source> FromFile(const std::filesystem::path& file);  // null if unreadable
  static std::unique_ptr<Source> FromBytes(std::vector<uint8_t> bytes);

  // The table read and checked; null with the reason when anything is off.
  static std::unique_ptr<BundleFile> Open(std::unique_ptr<Source> source, std::string& error);

  uint32_t Version() const { return version_; }
  const std::vector<Entry>& Entries() const { return entries_; }
  const Entry* Find(const std::string& name) const;
  // The payload, checked against its hash; false with the reason.
  bool Read(const Entry& e, std::vector<uint8_t>& out, std::string& error);

  // Makes a bundle file: entries may be added in any order, they are written sorted.
  class Writer {
   public:
    void Add(std::string name, Kind kind, std::vector<uint8_t> payload);
    std::vector<uint8_t> Bytes(uint32_t version = 0) const;

   private:
    struct Pending {
      std::string Name;
      Kind Type;
      std::vector<uint8_t> Payload;
    };
    std::vector<Pending> entries_;
  };

 private:
  std::unique_ptr<Source> source_;
  uint32_t version_ = 0;
  std::vector<Entry> entries_;
};

}  // namespace tv
