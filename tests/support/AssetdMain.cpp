// tervalis-assetd: serves a folder to the game's downloads on 127.0.0.1, with faults on demand.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "support/AssetServer.h"

namespace {
// A signal handler may do little more than set such a flag; main's loop polls it and does the real
// stopping.
volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

int Usage() {
  std::fputs(
      "usage: tervalis-assetd --root DIR [--port N] [--seconds S]\n"
      "       [--fault none|404|truncate=N|drop-after=N|corrupt|stall]\n"
      "Serves DIR on 127.0.0.1 and stops by itself after S seconds (default 300).\n",
      stderr);
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  tv::AssetServerDef def;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Options come in pairs with their value, so a single word left at the end, even --help, leads
    // to the usage text.
    if (i + 1 >= argc) return Usage();
    const std::string value = argv[++i];
    try {
      if (arg == "--root")
        def.Root = value;
      else if (arg == "--port")
        def.Port = std::stoi(value);
      else if (arg == "--seconds")
        def.LifetimeSeconds = std::stod(value);
      else if (arg == "--fault")
        def.Fault = value;
      else
        return Usage();
    } catch (const std::exception&) { return Usage(); }
  }
  // Start narrows the port to 16 bits, where 65536 would turn into 0. The negated comparison also
  // refuses a NaN lifetime.
  if (def.Root.empty() || def.Port < 0 || def.Port > 65535 || !(def.LifetimeSeconds > 0)) return Usage();
  // Runs on the connection threads; the flush gets each line out at once when stdout is a pipe.
  def.Log = [](const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  };
  tv::AssetServer server;
  std::string error;
  if (!server.Start(def, error)) {
    std::fprintf(stderr, "assetd: %s\n", error.c_str());
    return 1;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::printf("assetd: listening on %s\n", server.Address().c_str());
  std::fflush(stdout);
  while (!gStop && server.Running()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Joins the connection threads first, so the count printed below is final.
  server.Stop();
  std::printf("assetd: stopped after %d requests\n", server.Requests());
  return 0;
}
