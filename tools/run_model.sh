#!/usr/bin/env bash
# Runs VARNOK on one model: tools/run_model.sh INPUT RESULT [EXECUTABLE]
#
# The program takes its two paths from message.dat beside its executable (default build/varnok),
# so this script writes that file with the absolute paths of INPUT and RESULT, runs the program
# and tells where the result file and the error log are. It exits non-zero when the run stopped
# (err.log holds the message, printed here) or failed (the program's non-zero exit status).
set -euo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 INPUT RESULT [EXECUTABLE]" >&2
  exit 2
fi

root=$(cd "$(dirname "$0")/.." && pwd)
input=$(realpath -m -- "$1")
result=$(realpath -m -- "$2")
executable=$(realpath -m -- "${3:-$root/build/varnok}")

if [ ! -f "$input" ]; then
  echo "model input file not found: $input" >&2
  exit 2
fi
if [ ! -x "$executable" ]; then
  echo "executable not found: $executable (build it with tools/test.sh)" >&2
  exit 2
fi
# The program cuts each path to 260 characters.
for path in "$input" "$result"; do
  if [ ${#path} -gt 260 ]; then
    echo "path longer than 260 characters: $path" >&2
    exit 2
  fi
done

folder=$(dirname "$executable")
mkdir -p "$(dirname "$result")"
# Each path quoted, a quote inside doubled; one CR LF record per path.
q="'"
printf '%s\r\n%s\r\n' "$q${input//$q/$q$q}$q" "$q${result//$q/$q$q}$q" >"$folder/message.dat"

status=0
"$executable" || status=$?

log="$folder/err.log"
echo "result file: $result"
echo "error log:   $log"
if [ -s "$log" ]; then
  echo "the run stopped:" >&2
  cat "$log" >&2
  [ "$status" -ne 0 ] || status=1
elif [ "$status" -ne 0 ]; then
  echo "the run failed with exit status $status" >&2
fi
exit "$status"
