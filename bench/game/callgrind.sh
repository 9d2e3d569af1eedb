#!/usr/bin/env bash
# Instructions per headless flight frame (callgrind's count over 600 frames of the autopilot's
# flight, start-up excluded), for aircraft 0 and 3. Needs valgrind and a release build with the
# benchmarks. Usage: bench/game/callgrind.sh [build dir] [frames]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/bench}
frames=${2:-600}
command -v valgrind >/dev/null || { echo "needs valgrind (apt-get install valgrind)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for plane in 0 3; do
  ir=$(valgrind --tool=callgrind --toggle-collect='*MeasuredFrames*' --callgrind-out-file="$tmp/cg.$plane" \
         "$build/bench/game/bench_game" --callgrind-frames "$frames" --plane "$plane" 2>&1 |
       sed -n 's/.*Collected : \([0-9]*\).*/\1/p')
  echo "aircraft $plane: $((ir / frames)) instructions per frame"
done
