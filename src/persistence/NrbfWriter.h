#pragma once
#include <cstdint>
#include <vector>

#include "persistence/SaveRecord.h"

namespace tv {

// Writes a slot's record in the .NET binary serialisation format, laid out the way the .NET
// BinaryFormatter lays out the same objects (a list as the generic list class with its backing
// array, the coin balance as a boxed Int32, enumerations as value__ objects).
class NrbfWriter {
 public:
  // The stream, header to MessageEnd. Throws SaveDataError for a record with no object.
  static std::vector<uint8_t> Serialize(const SaveRecord& record);
  // The stream followed by zeros up to the size of the writer's growing buffer (256, 512,
  // 1024, ...): that whole buffer is what the slot encodes.
  static std::vector<uint8_t> SerializeToBuffer(const SaveRecord& record);
};

}  // namespace tv
