#!/usr/bin/env bash
# Frames and milliseconds from process start to the menu in the headless run, over several
# fresh data folders (first launch) and one reused folder (later launches). Needs a release build
# (./play builds one). Usage: bench/startup/measure.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=build/release/tervalis
[ -x "$bin" ] || { echo "build the release first (./play or cmake --build build/release)" >&2; exit 1; }
runs=${1:-7}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
report() {
  local label=$1; shift
  local ms=() frames=""
  for i in $(seq 1 "$runs"); do
    out=$("$@" "$i" 2>/dev/null)
    ms+=("$(echo "$out" | sed -n 's/^startup_ms: //p')")
    frames=$(echo "$out" | sed -n 's/^frames: //p')
  done
  median=$(printf '%s\n' "${ms[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  echo "$label: frames=$frames median_ms=$median (runs=$runs)"
}
first() { "$bin" --headless --data-dir "$tmp/fresh$1"; }
again() { "$bin" --headless --data-dir "$tmp/reused"; }
report "first launch" first
report "later launch" again
