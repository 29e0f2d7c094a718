#!/usr/bin/env bash
# Start to first picture and resident memory of the quarry program, as a user meets them:
# a small faces model (about 95 kB) and a large one (about 32.5 MB, about a million
# triangles), both written by quarry-gen, each opened in a 970 x 1024 model window.
#
# The first picture is taken as shown when the vue file that -vo asks for appears: the
# program writes it after each redraw, once the frame is swapped, and the first one comes
# with the first picture of the model. Resident memory (VmRSS) is read then and again after
# a short settle; the large model's figure is also given above the small model's start (the
# small model adds well under a megabyte) and as a multiple of its file.
#
# Usage: bench/startup_first_picture.sh [runs]   (default 5 runs of each model, interleaved)
# Needs a display (DISPLAY set, e.g. Xvfb at 1280x1024x24 with GLX); QUARRY_BUILD names the
# build directory (default: build beside this folder). Prints the load average with the
# figures: time measurements on a shared machine are only as steady as its load.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${QUARRY_BUILD:-$here/../build}
quarry=${QUARRY_PROGRAM:-$build/bin/quarry}
generator="$build/bin/quarry-gen"
runs=${1:-5}
for program in "$quarry" "$generator"; do
  [ -x "$program" ] || { echo "startup_first_picture: $program is not built" >&2; exit 1; }
done
[ -n "${DISPLAY:-}" ] || { echo "startup_first_picture: no DISPLAY (run under Xvfb)" >&2; exit 1; }

work=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

"$generator" faces "$work/small.faces" --zones 4 --columns 19 --rows 19
"$generator" faces "$work/large.faces" --zones 4 --columns 400 --rows 400

now_ms() { echo $(($(date +%s%N) / 1000000)); }
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }

# One start: prints "milliseconds rss_at_picture_kB rss_settled_kB".
run_once() {
  local model=$1 vue="$work/after.vue" start end first settled
  rm -f "$vue"
  start=$(now_ms)
  env -u SVHOME -u QLIHOME -u DERADERU QUARRY_NONINTERACTIVE=1 SV_MODELWIN_GEOM=970x1024+0+0 \
    "$quarry" -vo "$vue" "$model" >"$work/out.txt" 2>"$work/err.txt" </dev/null &
  pid=$!
  local waited=0
  until [ -s "$vue" ]; do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "startup_first_picture: quarry ended before its first picture:" >&2
      cat "$work/err.txt" >&2
      exit 1
    fi
    sleep 0.002
    waited=$((waited + 1))
    [ $waited -lt 30000 ] || { echo "startup_first_picture: no first picture within a minute" >&2; exit 1; }
  done
  end=$(now_ms)
  first=$(rss_kb "$pid")
  sleep 0.5
  settled=$(rss_kb "$pid")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=""
  echo "$((end - start)) $first $settled"
}

small_bytes=$(stat -c %s "$work/small.faces")
large_bytes=$(stat -c %s "$work/large.faces")
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
: >"$work/small.txt"
: >"$work/large.txt"
for ((r = 0; r < runs; r++)); do
  run_once "$work/small.faces" >>"$work/small.txt"
  run_once "$work/large.faces" >>"$work/large.txt"
done
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "each run (ms, RSS at first picture kB, RSS settled kB): small | large"
paste -d'|' "$work/small.txt" "$work/large.txt" | sed 's/|/ | /'

awk -v runs="$runs" -v small_bytes="$small_bytes" -v large_bytes="$large_bytes" \
    -v small_file="$work/small.txt" -v large_file="$work/large.txt" '
function median(values, n,    i, j, t) {
  for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (values[j] < values[i]) { t = values[i]; values[i] = values[j]; values[j] = t }
  return n % 2 ? values[(n + 1) / 2] : (values[n / 2] + values[n / 2 + 1]) / 2
}
function load(file, ms, first, settled,    n) {
  n = 0
  while ((getline line < file) > 0) { n++; split(line, f, " "); ms[n] = f[1]; first[n] = f[2]; settled[n] = f[3] }
  return n
}
BEGIN {
  n = load(small_file, sms, sfirst, ssettled)
  m = load(large_file, lms, lfirst, lsettled)
  printf "%-28s %10s %10s %10s %16s %16s\n", "model", "file kB", "min ms", "median ms", "RSS first MB", "RSS settled MB"
  smin = sms[1]; for (i = 2; i <= n; i++) if (sms[i] < smin) smin = sms[i]
  lmin = lms[1]; for (i = 2; i <= m; i++) if (lms[i] < lmin) lmin = lms[i]
  srss = median(ssettled, n); lrss = median(lsettled, m)
  printf "%-28s %10.1f %10d %10.0f %16.1f %16.1f\n", "small (19 x 19, 4 zones)", small_bytes / 1024, smin, median(sms, n), median(sfirst, n) / 1024, srss / 1024
  printf "%-28s %10.1f %10d %10.0f %16.1f %16.1f\n", "large (400 x 400, 4 zones)", large_bytes / 1024, lmin, median(lms, m), median(lfirst, m) / 1024, lrss / 1024
  printf "large model above the small model'"'"'s start: %.1f MB, %.2f times its file (target 3 or less)\n", (lrss - srss) / 1024, (lrss - srss) * 1024 / large_bytes
  printf "runs: %d of each, interleaved; times from the start of the program to its first picture\n", runs
}'
