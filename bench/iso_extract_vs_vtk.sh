#!/usr/bin/env bash
# Isosurface extraction against VTK's flying edges (one thread each) on the same 256^3
# fields: writes the fields once, runs bench_iso_extract and bench/iso_extract_vtk.py in
# the same run and prints both rates and their ratio for a sphere and a gyroid; the ratio of
# a new surface (VTK makes one each time) is the figure.
# Needs Debian's python3-vtk9 for Debian's own /usr/bin/python3 (installed when missing;
# a benchmark-only package that the tests never need). QUARRY_BUILD names the build
# directory (default: build beside this folder).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${QUARRY_BUILD:-$here/../build}
bench="$build/bench/bench_iso_extract"
[ -x "$bench" ] || { echo "iso_extract_vs_vtk: $bench is not built" >&2; exit 1; }
if ! /usr/bin/python3 -c 'import vtk' 2>/dev/null; then
  echo "iso_extract_vs_vtk: installing python3-vtk9 for the comparison" >&2
  if [ "$(id -u)" -eq 0 ]; then apt-get install -y -q python3-vtk9 >&2; else sudo apt-get install -y -q python3-vtk9 >&2; fi
fi
fields=$(mktemp -d)
trap 'rm -rf "$fields"' EXIT
"$bench" --write-fields "$fields" >/dev/null
QUARRY_ISO_FIELDS="$fields" "$bench" --benchmark_format=json >"$fields/ours.json"
/usr/bin/python3 "$here/iso_extract_vtk.py" "$fields" >"$fields/vtk.json"
/usr/bin/python3 - "$fields/ours.json" "$fields/vtk.json" <<'PY'
import json, sys
ours = json.load(open(sys.argv[1]))["benchmarks"]
vtk = [json.loads(line) for line in open(sys.argv[2]) if line.strip()]
print(f"VTK {vtk[0]['vtk']}, SMP backend {vtk[0]['smp_backend']}, {vtk[0]['smp_threads']} thread(s); ours on one thread")
print(f"{'field':8} {'ours again':>12} {'ours new':>10} {'VTK':>8} {'ratio again':>12} {'ratio new':>10} {'triangles ours/VTK':>22}")
for v in vtk:
    rows = {b["label"].split()[1]: b for b in ours if b["label"].split()[0] == v["field"]}
    again, new = rows["again"]["Mvoxels_per_s"], rows["new"]["Mvoxels_per_s"]
    print(f"{v['field']:8} {again:12.1f} {new:10.1f} {v['Mvoxels_per_s']:8.1f} {again / v['Mvoxels_per_s']:12.2f} "
          f"{new / v['Mvoxels_per_s']:10.2f} {int(rows['again']['triangles']):>11}/{v['triangles']}")
print("Mvoxels/s: millions of cells a second; 'again' re-extracts into the same surface, 'new' into a fresh one")
# VTK makes a new surface every time, so the new-surface ratio is the one that compares.
figures = []
for v in vtk:
    new = next(b for b in ours if b["label"] == v["field"] + " new")["Mvoxels_per_s"]
    figures.append(f"{v['field']} {new / v['Mvoxels_per_s']:.2f}")
print("ratio (a new surface against VTK; 1.0 or more is ahead): " + ", ".join(figures))
PY
