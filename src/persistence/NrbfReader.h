#pragma once
#include <cstdint>
#include <span>

#include "persistence/SaveRecord.h"

namespace tv {

// Reads back exactly what NrbfWriter writes, and nothing else: the five slot shapes with their
// member layouts. Every length and count is checked against the bytes left before it is used;
// unknown records, unexpected types, dangling or misplaced references and deep nesting are
// rejected. Zero bytes after the end of the stream are allowed (the writer encodes its whole buffer).
class NrbfReader {
 public:
  // Throws SaveDataError naming what was wrong and where.
  static SaveRecord Deserialize(std::span<const uint8_t> bytes);

  // Lists longer than this are refused rather than allocated.
  static constexpr int32_t MaxListLength = 1 << 16;
};

}  // namespace tv
