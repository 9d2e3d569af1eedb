#pragma once

namespace tv {

struct AppOptions;

// tervalis notify [--data-dir DIR] 'JSON': checks the message as the game would read it, then
// hands it to the game running on DIR ("notify: delivered") or, with none, leaves it in
// DIR/inbox/ for the next start ("notify: queued FILE"). Exit 2 for a message the game would
// refuse to read, 1 when it could be neither delivered nor queued.
int RunNotify(const AppOptions& options);

}  // namespace tv
