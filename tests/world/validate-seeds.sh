#!/usr/bin/env bash
# --validate-world for the build's island and for seeds 1-3, each with its own bakes (terrain and
# HD bundle) in a scratch asset folder. Prints each run's lines and ends non-zero if any run has
# problems. Usage: tests/world/validate-seeds.sh [build dir] (default build/release).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
[ -x "$build/tervalis" ] && [ -x "$build/tervalis-bake" ] || { echo "no $build/tervalis: ./play builds it" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
echo "== build"
"$build/tervalis" --headless --validate-world 2>/dev/null || status=1
for seed in 1 2 3; do
  echo "== seed $seed"
  dir=$tmp/seed$seed
  "$build/tervalis-bake" terrain --content content --seed "$seed" --out "$dir/terrain.tvh" >/dev/null
  "$build/tervalis-bake" hd --content content --seed "$seed" --terrain "$dir/terrain.tvh" --out "$dir/hd" >/dev/null
  "$build/tervalis" --headless --validate-world --seed "$seed" --assets "$dir" 2>/dev/null || status=1
done
exit "$status"
