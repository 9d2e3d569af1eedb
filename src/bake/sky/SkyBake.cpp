/*
 * Paints the sky panoramas on several threads and writes each as a PNG, then prints the time
 * taken. Bad arguments return 2, a failed write returns 1 after the other skies have still been
 * tried, and success returns 0.
 */
#include "bake/sky/SkyBake.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "bake/terrain/BakeArgs.h"
#include "content/sky/SkyPanorama.h"
#include "platform/render/PngFile.h"

namespace tv {

int BakeSky(const std::vector<std::string>& args) {
  BakeArgs a(args);
  const std::string out = a.Value("--out");
  const int jobs = a.Jobs(static_cast<int>(std::thread::hardware_concurrency()));
  std::string error;
  if (!a.Finish(error) || out.empty()) {
    std::fprintf(stderr, "sky: %s\n", error.empty() ? "--out DIR is needed" : error.c_str());
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(SkyPanorama::BakedFile(out, 0).parent_path(), ec);
  const auto started = std::chrono::steady_clock::now();
  // One sky per worker; each file is the same bytes whichever worker paints it.
  std::atomic<int> next{0}, failed{0};
  auto work = [&] {
    // The atomic increment hands each index to exactly one worker, so no two write the same file.
    for (int i; (i = next++) < SkyPanorama::Count;)
      if (!WritePng(SkyPanorama::BakedFile(out, i).string(), SkyPanorama::Paint(i))) ++failed;
  };
  std::vector<std::thread> workers;
  // Counting starts at 1 because the calling thread works too; a job count of zero or less still
  // leaves that one.
  for (int j = 1; j < std::max(1, std::min(jobs, SkyPanorama::Count)); ++j) workers.emplace_back(work);
  work();
  for (std::thread& t : workers) t.join();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  std::printf("sky: %d panoramas %dx%d in %.0f ms\n", SkyPanorama::Count, SkyPanorama::Width, SkyPanorama::Height, ms);
  return failed ? 1 : 0;
}

}  // namespace tv
