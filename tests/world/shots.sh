#!/usr/bin/env bash
# The world as a player sees it: 16 pictures into DIR, from the air over the city's shore and
# from the home airport's threshold, through the day in sunshine, at noon in heavy rain and at
# 20:00 in a thunderstorm at a lightning flash. TERVALIS names the program (default: the release
# build, built first when missing); TV_JOBS runs that many at once.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:?usage: tests/world/shots.sh DIR}"
mkdir -p "$out"
bin="${TERVALIS:-$root/build/release/tervalis}"
if [ ! -x "$bin" ]; then
  if [ ! -f "$root/build/release/build.ninja" ]; then
    cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTV_BUILD_TESTS=OFF \
      -DTV_BUILD_BENCH=OFF >/dev/null
  fi
  cmake --build "$root/build/release" --target tervalis -j "${TV_JOBS:-2}" >&2
fi
home=0
shots=()
for hour in 3 7 12 16.5 19.5 22; do shots+=("$hour Sunny"); done
shots+=("12 HeavyRain" "20 ThunderStorms --strike")
jobs_list=()
for s in "${shots[@]}"; do
  read -r hour weather extra <<<"$s"
  for view in air "threshold:$home"; do
    name="${view%%:*}-${hour}-${weather}.png"
    jobs_list+=("$hour|$weather|$view|${extra:-}|$out/$name")
  done
done
printf '%s\n' "${jobs_list[@]}" | xargs -P "${TV_JOBS:-2}" -I{} bash -c '
  IFS="|" read -r hour weather view extra file <<<"{}"
  "$0" --headless --scene world --time "$hour" --weather "$weather" --view "$view" $extra --screenshot "$file" \
    | grep "^world-scene:" || { echo "failed: $file" >&2; exit 1; }
' "$bin"
ls "$out"/*.png | wc -l
