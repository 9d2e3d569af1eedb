// Bundle bytes from anywhere (a cache file, a download): the reader must refuse or load them
// without crashing, whatever they hold.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/assets/BundleAssets.h"
#include "platform/assets/BundleFile.h"
#include "platform/loop/Engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto bundle = tv::BundleFile::Open(tv::BundleFile::FromBytes(std::vector<uint8_t>(data, data + size)), error);
  if (!bundle) return 0;
  static tv::Engine engine;
  for (const auto& e : bundle->Entries()) {
    if (e.Type != tv::BundleFile::Kind::Template) continue;
    tv::TemplateBuilder t = tv::BundleAssets::LoadTemplate(*bundle, e.Name, error);
    if (t) engine.GetScene().DestroyImmediate(engine.GetScene().Instantiate(t));
  }
  return 0;
}
