#!/usr/bin/env bash
# Start-up to the menu, medians over several runs:
#  - the game's own headless run (frames and milliseconds from process start to the end of the
#    start-up procedure), over fresh data folders (first launch) and one reused folder (later
#    launches);
#  - bench_startup: to level state Menu, headless and with the OpenGL renderer offscreen.
# Needs a release build with the benchmarks: cmake -S . -B build/bench -G Ninja
# -DCMAKE_BUILD_TYPE=Release && cmake --build build/bench. Usage: bench/startup/measure.sh [runs] [build dir]
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-7}
build=${2:-build/bench}
bin=$build/tervalis
[ -x "$bin" ] || { echo "no $bin: build the release with the benchmarks first" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
report() {
  local label=$1 key=$2; shift 2
  local ms=() frames=""
  for i in $(seq 1 "$runs"); do
    out=$("$@" "$i" 2>/dev/null)
    ms+=("$(echo "$out" | sed -n "s/^$key: //p")")
    frames=$(echo "$out" | sed -n 's/^frames: //p')
  done
  echo "$label: frames=$frames median_ms=$(printf '%s\n' "${ms[@]}" | median) (runs=$runs)"
}
first() { "$bin" --headless --data-dir "$tmp/fresh$1"; }
again() { "$bin" --headless --data-dir "$tmp/reused"; }
menu() { "$build/bench/startup/bench_startup" --data-dir "$tmp/menu$1"; }
menuGl() { "$build/bench/startup/bench_startup" --gl --data-dir "$tmp/gl$1"; }
report "first launch" startup_ms first
report "later launch" startup_ms again
report "to Menu, headless" menu_ms menu
report "to Menu, GL offscreen" menu_ms menuGl
