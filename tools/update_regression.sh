#!/usr/bin/env bash
# Regenerates the kept result files of tests/regression from the example models:
#   tools/update_regression.sh [EXECUTABLE]      (default build/varnok; build it first)
# Every examples/*.inp is run under each of the three integration methods (the method of record 4
# rewritten) in a scratch folder, and its result file replaces tests/regression/<model>.<method>.out.
# A run that stops or fails leaves the kept files as they were and ends this script non-zero.
# Review every changed file before committing it (tests/regression/README.md).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
executable=$(realpath -m -- "${1:-$root/build/varnok}")
if [ ! -x "$executable" ]; then
  echo "executable not found: $executable (build it with tools/test.sh)" >&2
  exit 2
fi

methods=('Euler' 'Runge-Kutta' 'Adaptive step')
slug() { echo "$1" | tr 'A-Z ' 'a-z-'; }
# The program refuses a path longer than 260 characters, counted in bytes.
bytes() {
  local LC_ALL=C
  echo "${#1}"
}
# Each run's folder is <scratch>/<model>.<method>. The program finds it from the path of its own
# executable, all links resolved, and reads <folder>/message.dat, which may be at most 260 bytes
# long: from a longer folder the run ends with error 29. A TMPDIR too long for the longest of them is passed over
# for /tmp, with a note.
longest=0
for model in "$root"/examples/*.inp; do
  for method in "${methods[@]}"; do
    n=$(bytes "/$(basename "$model" .inp).$(slug "$method")/message.dat")
    [ "$n" -le "$longest" ] || longest=$n
  done
done
fits() { [ $(($(bytes "$1") + longest)) -le 260 ]; }
scratch=$(mktemp -d)
scratch=$(realpath -- "$scratch")
trap 'rm -rf -- "$scratch"' EXIT
if ! fits "$scratch"; then
  rm -rf -- "$scratch"
  scratch=$(mktemp -d /tmp/tmp.XXXXXXXXXX)
  scratch=$(realpath -- "$scratch")
  if ! fits "$scratch"; then
    echo "the temporary folder $scratch is too long for the program's 260-character paths;" \
      "set TMPDIR to a shorter folder" >&2
    exit 2
  fi
  echo "note: TMPDIR is too long for the program's 260-character paths; the runs' folder is $scratch" >&2
fi
mkdir "$scratch/new"

for model in "$root"/examples/*.inp; do
  name=$(basename "$model" .inp)
  for method in "${methods[@]}"; do
    slug=$(slug "$method")
    folder="$scratch/$name.$slug"
    mkdir "$folder"
    cp "$executable" "$folder/varnok"
    # Record 4 is the fourth line of every example; its quoted method name is replaced.
    sed "4s/'\(Euler\|Runge-Kutta\|Adaptive step\)'/'$method'/" "$model" >"$folder/model.inp"
    if ! sed -n 4p "$folder/model.inp" | grep -q "'$method'"; then
      echo "$name: record 4 names no integration method" >&2
      exit 1
    fi
    # Each path quoted, a quote inside doubled (a TMPDIR may hold one); one CR LF record per path.
    q="'"
    printf '%s\r\n%s\r\n' "$q${folder//$q/$q$q}/model.inp$q" "$q${folder//$q/$q$q}/result.out$q" >"$folder/message.dat"
    status=0
    (cd "$scratch" && "$folder/varnok" >"$folder/stdout.txt" 2>"$folder/stderr.txt") || status=$?
    if [ "$status" -ne 0 ] || [ -s "$folder/err.log" ]; then
      echo "$name under $method: the run stopped or failed (status $status)" >&2
      cat "$folder/err.log" "$folder/stderr.txt" >&2
      exit 1
    fi
    cp "$folder/result.out" "$scratch/new/$name.$slug.out"
  done
done

mkdir -p "$root/tests/regression"
for kept in "$scratch"/new/*.out; do
  target="$root/tests/regression/$(basename "$kept")"
  if cmp -s "$kept" "$target"; then
    echo "unchanged: $(basename "$kept")"
  else
    cp "$kept" "$target"
    echo "written:   $(basename "$kept")"
  fi
done
