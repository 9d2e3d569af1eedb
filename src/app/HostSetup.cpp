/*
 * Checks the host options and connects a scripted host to the engine's bridge, where "none" leaves
 * the bridge as it is.
 */
#include "app/HostSetup.h"

#include "app/AppOptions.h"
#include "content/data/HostScriptLoader.h"
#include "platform/app/HostBridge.h"
#include "platform/app/ScriptHost.h"

namespace tv {

namespace {
constexpr std::string_view kScript = "script:";
}

std::string CheckHostOptions(const AppOptions& o) {
  // The size test refuses a bare "script:" with no file after it.
  if (o.Host != "none" && !(o.Host.starts_with(kScript) && o.Host.size() > kScript.size()))
    return "--host is none or script:FILE, not \"" + o.Host + "\"";
  if (!o.HostLog.empty() && !o.Host.starts_with(kScript)) return "--host-log needs --host script:FILE";
  return "";
}

bool InstallHost(Engine& engine, const std::string& host, const std::filesystem::path& log, std::string& error) {
  HostBridge* bridge = engine.GetSystem<HostBridge>();
  // Callers may come with or without a bridge already added.
  if (!bridge) bridge = &engine.AddSystem(std::make_unique<HostBridge>());
  if (!host.starts_with(kScript)) return true;
  LoadResult<std::vector<HostScriptLine>> script = LoadHostScript(host.substr(kScript.size()));
  if (!script.Ok()) {
    error = script.Error;
    return false;
  }
  auto scripted = std::make_unique<ScriptHost>(std::move(script.Value), log);
  if (!log.empty() && !scripted->LogOpen()) {
    error = log.string() + ": cannot be written";
    return false;
  }
  // Reached only after the script and log have passed, so a failure leaves the bridge's host
  // unchanged.
  bridge->SetHost(std::move(scripted));
  return true;
}

}  // namespace tv
