#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tv {

// SHA-256 (FIPS 180-4), for checking baked and downloaded files.
class Sha256 {
 public:
  using Digest = std::array<uint8_t, 32>;
  Sha256();
  void Update(const void* data, size_t size);
  Digest Finish();
  static Digest Of(const void* data, size_t size);
  static std::string Hex(const Digest& d);  // lower-case

 private:
  void Block(const uint8_t* p);
  uint32_t h_[8];
  uint8_t buffer_[64];
  size_t buffered_ = 0;
  uint64_t length_ = 0;
};

}  // namespace tv
