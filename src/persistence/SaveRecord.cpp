/*
 * Names the kind of record for log messages; the case numbers follow the order of the variant's
 * alternatives.
 */
#include "persistence/SaveRecord.h"

namespace tv {

std::string_view SaveRecordKindName(const SaveRecord& record) {
  switch (record.index()) {
    case 0: return "nothing";
    case 1: return "aircraft list";
    case 2: return "level list";
    case 3: return "coin balance";
    case 4: return "settings record";
    case 5: return "analytics record";
  }
  return "unknown";
}

}  // namespace tv
