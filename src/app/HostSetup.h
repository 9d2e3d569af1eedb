#pragma once
#include <filesystem>
#include <string>

namespace tv {

class Engine;
struct AppOptions;

// --host none (the desktop: no host, every call does nothing) or script:FILE (a test host
// that logs each call to --host-log and plays FILE's replies and callbacks).
std::string CheckHostOptions(const AppOptions& options);

// Gives the engine's bridge the host asked for; false with `error` set when the script cannot
// be read or the log written.
bool InstallHost(Engine& engine, const std::string& host, const std::filesystem::path& log, std::string& error);

}  // namespace tv
