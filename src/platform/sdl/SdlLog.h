#pragma once

namespace tv {

// SDL's own messages go to our log at debug level instead of straight to standard error: on a
// machine without sound or display they are many and read like failures, while our own lines
// already say what the game does about it. Safe to call often; call before SDL starts a part.
void RouteSdlLog();

}  // namespace tv
