#!/usr/bin/env bash
# Start to first picture and resident memory of the quarry program, as a user meets them,
# against f3d (a popular VTK-based viewer) on the same triangles in the same run: a small
# faces model (about 95 kB) and a large one (about 32.5 MB, 1.6 million triangles), both
# written by quarry-gen, which also writes every triangle of each as binary PLY for f3d;
# each program opens its model in a 970 x 1024 window at 0,0.
#
# quarry's first picture is taken as shown when the vue file that -vo asks for appears: the
# program writes it after each redraw, once the frame is swapped, and the first one comes
# with the first picture of the model. Resident memory (VmRSS) is read then and again after
# a short settle; the large model's figure is also given above the small model's start (the
# small model adds well under a megabyte) and as a multiple of its file.
#
# f3d writes no such file, so the screen tells: bench/first_picture_poll (built with the
# benchmarks) polls the window's region of the root window and gives the moment a share of
# it first differs from the bare root and from the viewer's plain background, and stays so.
# At 1 % that is the first picture of the model at all; f3d draws its first frame in a
# small corner of the window and only then one at the window's size, which the 20 % share
# tells apart. The poller watches quarry's runs the same way (its load is the same for both
# programs); there 1 % is quarry's banner and 20 % its model, a few milliseconds before the
# vue file. The ratio is quarry's time over f3d's first picture (1 %); the ratio over f3d's
# picture at the window's size is given beside it.
#
# Usage: bench/startup_first_picture.sh [runs]   (default 5 runs of each model and program,
# interleaved).
#        bench/startup_first_picture.sh --against OTHER_QUARRY [runs]   (default 11): quarry
# against another build of it (OTHER_QUARRY, its bin/quarry: the build before a change) on
# the large model, alternated run by run, without f3d; prints each build's median and
# minimum milliseconds to the first picture and the difference of the medians. Needs a display of at least 970 x 1024 (DISPLAY set, e.g. Xvfb at
# 1280x1024x24 with GLX) without a window manager or other windows over 0,0 970 x 1024;
# QUARRY_BUILD names the build directory (default: build beside this folder), F3D_PROGRAM
# the f3d to run (default f3d on the PATH; Debian's f3d package is installed when missing, a
# benchmark-only package that the tests never need). Prints the load average with the
# figures: time measurements on a shared machine are only as steady as its load.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${QUARRY_BUILD:-$here/../build}
quarry=${QUARRY_PROGRAM:-$build/bin/quarry}
generator="$build/bin/quarry-gen"
poller="$build/bench/first_picture_poll"
floor="$build/bench/bench_first_picture_floor"
f3d=${F3D_PROGRAM:-f3d}
against=""
if [ "${1:-}" = "--against" ]; then
  against=${2:?startup_first_picture: --against needs a quarry program}
  [ -x "$against" ] || { echo "startup_first_picture: $against is not a program" >&2; exit 1; }
  shift 2
  runs=${1:-11}
else
  runs=${1:-5}
fi
for program in "$quarry" "$generator" "$poller" "$floor"; do
  [ -x "$program" ] || { echo "startup_first_picture: $program is not built" >&2; exit 1; }
done
[ -n "${DISPLAY:-}" ] || { echo "startup_first_picture: no DISPLAY (run under Xvfb)" >&2; exit 1; }
if [ -z "$against" ] && ! command -v "$f3d" >/dev/null; then
  echo "startup_first_picture: installing f3d for the comparison" >&2
  if [ "$(id -u)" -eq 0 ]; then apt-get install -y -q f3d >&2; else sudo apt-get install -y -q f3d >&2; fi
fi

work=$(mktemp -d)
pid=""
poll_pid=""
stop() {
  if [ -n "$1" ] && kill -0 "$1" 2>/dev/null; then kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; fi
}
cleanup() {
  stop "$pid"
  stop "$poll_pid"
  rm -rf "$work"
}
trap cleanup EXIT

# Each prints "<ply file>: <n> triangles of ...": the triangles both programs get.
"$generator" faces "$work/small.faces" --zones 4 --columns 19 --rows 19 --ply "$work/small.ply" >"$work/small_ply.txt"
"$generator" faces "$work/large.faces" --zones 4 --columns 400 --rows 400 --ply "$work/large.ply" >"$work/large_ply.txt"
small_triangles=$(awk '{ print $2 }' "$work/small_ply.txt")
large_triangles=$(awk '{ print $2 }' "$work/large_ply.txt")

now_ms() { echo $(($(date +%s%N) / 1000000)); }
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }

# The window's region, and the plain backgrounds: quarry's model window is black, f3d's
# 0.2, 0.2, 0.2 (its default; --dry-run keeps a user's configuration out).
region=0,0,970,1024
# Starts the poller for a background and waits until it has its picture of the bare region.
start_poller() {
  "$poller" --region "$region" --background "$1" --share 1,20 --timeout 60000 >"$work/poll.txt" 2>"$work/poll_err.txt" &
  poll_pid=$!
  until grep -q '^ready' "$work/poll.txt" 2>/dev/null; do
    kill -0 "$poll_pid" 2>/dev/null || { echo "startup_first_picture: the screen poller failed:" >&2; cat "$work/poll_err.txt" >&2; exit 1; }
    sleep 0.005
  done
}
# Waits for the poller (a child of this shell, so not in a subshell); sets screen to its two
# times (1 % and 20 %) as milliseconds after $1.
screen=""
poller_times() {
  if ! wait "$poll_pid"; then
    poll_pid=""
    echo "startup_first_picture: no picture on the screen:" >&2
    cat "$work/poll_err.txt" "$work/err.txt" >&2
    exit 1
  fi
  poll_pid=""
  screen=$(awk -v start="$1" '$1 == 1 { first = $2 - start } $1 == 20 { full = $2 - start } END { print first, full }' "$work/poll.txt")
}

# One start of quarry: prints "milliseconds rss_at_picture_kB rss_settled_kB screen_1%_ms
# screen_20%_ms".
run_quarry() {
  local model=$1 program=${2:-$quarry} vue="$work/after.vue" start end first settled
  rm -f "$vue"
  start_poller 0,0,0
  start=$(now_ms)
  env -u SVHOME -u QLIHOME -u DERADERU QUARRY_NONINTERACTIVE=1 SV_MODELWIN_GEOM=970x1024+0+0 \
    "$program" -vo "$vue" "$model" >"$work/out.txt" 2>"$work/err.txt" </dev/null &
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
  poller_times "$start"
  stop "$pid"
  pid=""
  echo "$((end - start)) $first $settled $screen"
}

# One start of f3d on the PLY file: prints "screen_1%_ms screen_20%_ms".
run_f3d() {
  local start
  start_poller 51,51,51
  start=$(now_ms)
  "$f3d" --dry-run --resolution=970,1024 "$1" >"$work/out.txt" 2>"$work/err.txt" </dev/null &
  pid=$!
  poller_times "$start"
  stop "$pid"
  pid=""
  echo "$screen"
}

# One start of the floor program on the small model's PLY file: prints "screen_1%_ms". It
# makes one window and draws the triangles once through the same platform layer and GL, and
# nothing else: what no viewer on this machine can go below.
run_floor() {
  local start
  start_poller 0,0,0
  start=$(now_ms)
  "$floor" "$1" 0 0 970 1024 >"$work/out.txt" 2>"$work/err.txt" </dev/null &
  pid=$!
  poller_times "$start"
  stop "$pid"
  pid=""
  echo "$screen"
}

# quarry against another build of it: the large model, alternated, the other build first.
if [ -n "$against" ]; then
  echo "quarry: $quarry; against: $against; large model, $large_triangles triangles"
  echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
  : >"$work/this.txt"
  : >"$work/other.txt"
  for ((r = 0; r < runs; r++)); do
    run_quarry "$work/large.faces" "$against" >>"$work/other.txt"
    run_quarry "$work/large.faces" "$quarry" >>"$work/this.txt"
  done
  echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "each run (ms to the vue file): this build | the other build"
  paste -d'|' <(awk '{ print $1 }' "$work/this.txt") <(awk '{ print $1 }' "$work/other.txt") | sed 's/|/ | /'
  awk -v this_file="$work/this.txt" -v other_file="$work/other.txt" -v runs="$runs" '
function median(values, n,    i, j, t) {
  for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (values[j] < values[i]) { t = values[i]; values[i] = values[j]; values[j] = t }
  return n % 2 ? values[(n + 1) / 2] : (values[n / 2] + values[n / 2 + 1]) / 2
}
function column(file, values,    n, line, f) {
  n = 0
  while ((getline line < file) > 0) { n++; split(line, f, " "); values[n] = f[1] }
  close(file)
  return n
}
BEGIN {
  n = column(this_file, a); m = column(other_file, b)
  ma = median(a, n); mb = median(b, m)
  printf "%-14s %10s %10s\n", "large model", "median ms", "min ms"
  printf "%-14s %10.0f %10d\n", "this build", ma, a[1]
  printf "%-14s %10.0f %10d\n", "other build", mb, b[1]
  printf "this build over the other: %+.0f ms (%.2f times), %d runs of each, alternated\n", ma - mb, ma / mb, runs
}'
  exit 0
fi

small_bytes=$(stat -c %s "$work/small.faces")
large_bytes=$(stat -c %s "$work/large.faces")
echo "f3d: $("$f3d" --version 2>/dev/null | head -1); triangles of both programs: small $small_triangles, large $large_triangles"
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
for name in small large small_f3d large_f3d small_floor; do : >"$work/$name.txt"; done
for ((r = 0; r < runs; r++)); do
  run_quarry "$work/small.faces" >>"$work/small.txt"
  run_f3d "$work/small.ply" >>"$work/small_f3d.txt"
  run_floor "$work/small.ply" >>"$work/small_floor.txt"
  run_quarry "$work/large.faces" >>"$work/large.txt"
  run_f3d "$work/large.ply" >>"$work/large_f3d.txt"
done
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "each run: quarry (ms to the vue file, RSS at first picture kB, RSS settled kB, screen ms at 1 % and 20 %) f3d (screen ms at 1 % and 20 %)"
for name in small large; do
  paste -d'|' "$work/$name.txt" "$work/${name}_f3d.txt" | sed "s/^/$name: /; s/|/ | f3d /"
done

awk -v runs="$runs" -v small_bytes="$small_bytes" -v large_bytes="$large_bytes" \
    -v small_triangles="$small_triangles" -v large_triangles="$large_triangles" \
    -v small_file="$work/small.txt" -v large_file="$work/large.txt" \
    -v small_f3d="$work/small_f3d.txt" -v large_f3d="$work/large_f3d.txt" \
    -v small_floor="$work/small_floor.txt" '
function median(values, n,    i, j, t) {
  for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (values[j] < values[i]) { t = values[i]; values[i] = values[j]; values[j] = t }
  return n % 2 ? values[(n + 1) / 2] : (values[n / 2] + values[n / 2 + 1]) / 2
}
# Column c of every line of file into values; the number of lines.
function column(file, c, values,    n, line, f) {
  n = 0
  while ((getline line < file) > 0) { n++; split(line, f, " "); values[n] = f[c] }
  close(file)
  return n
}
function minimum(values, n,    i, m) {
  m = values[1]; for (i = 2; i <= n; i++) if (values[i] < m) m = values[i]
  return m
}
BEGIN {
  n = column(small_file, 1, sms); column(small_file, 2, sfirst); column(small_file, 3, ssettled)
  m = column(large_file, 1, lms); column(large_file, 2, lfirst); column(large_file, 3, lsettled)
  printf "%-28s %10s %10s %10s %16s %16s\n", "quarry", "file kB", "min ms", "median ms", "RSS first MB", "RSS settled MB"
  srss = median(ssettled, n); lrss = median(lsettled, m)
  printf "%-28s %10.1f %10d %10.0f %16.1f %16.1f\n", "small (19 x 19, 4 zones)", small_bytes / 1024, minimum(sms, n), median(sms, n), median(sfirst, n) / 1024, srss / 1024
  printf "%-28s %10.1f %10d %10.0f %16.1f %16.1f\n", "large (400 x 400, 4 zones)", large_bytes / 1024, minimum(lms, m), median(lms, m), median(lfirst, m) / 1024, lrss / 1024
  printf "large model above the small model'"'"'s start: %.1f MB, %.2f times its file (target 3 or less)\n", (lrss - srss) / 1024, (lrss - srss) * 1024 / large_bytes
  printf "runs: %d of each, interleaved; times from the start of the program to its first picture\n", runs
  printf "\n%-7s %10s %12s %12s %12s %12s %10s %14s\n", "model", "triangles", "quarry ms", "quarry scr", "f3d 1% ms", "f3d 20% ms", "ratio", "ratio at 20%"
  for (k = 1; k <= 2; k++) {
    name = k == 1 ? "small" : "large"
    file = k == 1 ? small_file : large_file
    other = k == 1 ? small_f3d : large_f3d
    q = column(file, 1, qms); column(file, 5, qscreen)
    f = column(other, 1, fone); column(other, 2, ffull)
    quarry = median(qms, q); first = median(fone, f); full = median(ffull, f)
    if (k == 1) { nsmall = column(file, 5, qsmall) }
    ratio[name] = quarry / first; quarry_ms[name] = quarry
    printf "%-7s %10d %12.0f %12.0f %12.0f %12.0f %10.2f %14.2f\n", name, k == 1 ? small_triangles : large_triangles, quarry, median(qscreen, q), first, full, quarry / first, quarry / full
  }
  print "medians; quarry ms: to the vue file; quarry scr: its model on the screen (20 %); f3d 1 %: its first picture,"
  print "f3d 20 %: its picture at the window'"'"'s size; ratio: quarry ms over f3d 1 %"
  printf "large: ratio %.2f (target 0.25 or less)\n", ratio["large"]
  printf "small: ratio %.2f, quarry %.0f ms (target: about half the 0.78 to 1.05 s measured when the target was set)\n", ratio["small"], quarry_ms["small"]
  b = column(small_floor, 1, bone); column(small_f3d, 1, fone)
  floor_ms = median(bone, b); first = median(fone, b)
  printf "floor (one window, the small model'"'"'s triangles drawn once, nothing else): %.0f ms on the screen, ratio %.2f over f3d 1 %%\n", floor_ms, floor_ms / first
  printf "quarry'"'"'s small model on the screen (20 %%) over the floor: %.2f\n", median(qsmall, nsmall) / floor_ms
}'
