/*
 * Hands SDL's log output to Log::Debug, dropping category and priority, so SDL errors also arrive
 * at debug level.
 */
#include "platform/sdl/SdlLog.h"

#include <SDL.h>

#include <string>

#include "platform/core/Log.h"

namespace tv {

namespace {
void ToLog(void*, int /*category*/, SDL_LogPriority /*priority*/, const char* message) {
  Log::Debug("SDL: " + std::string(message ? message : ""));
}
}  // namespace

void RouteSdlLog() { SDL_LogSetOutputFunction(&ToLog, nullptr); }

}  // namespace tv
