#!/usr/bin/env bash
# Runs VARNOK on one model: tools/run_model.sh INPUT RESULT [EXECUTABLE]
#
# The program takes its two paths from message.dat beside its executable (default build/varnok)
# and writes err.log there. So that runs started at the same time never share those two files,
# each call runs a copy of the executable in a fresh temporary folder of its own, with its own
# message.dat naming the absolute paths of INPUT and RESULT; the executable's folder is not
# written. The run's error log is kept beside the result as RESULT.err.log, and the temporary
# folder is removed. The script exits non-zero when the run stopped (the error log holds the
# message, printed here) or failed (the program's non-zero exit status).
set -euo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 INPUT RESULT [EXECUTABLE]" >&2
  exit 2
fi

root=$(cd "$(dirname "$0")/.." && pwd)
input=$(realpath -m -- "$1")
result=$(realpath -m -- "$2")
executable=$(realpath -m -- "${3:-$root/build/varnok}")
log="$result.err.log"

if [ ! -f "$input" ]; then
  echo "model input file not found: $input" >&2
  exit 2
fi
if [ ! -x "$executable" ]; then
  echo "executable not found: $executable (build it with tools/test.sh)" >&2
  exit 2
fi
if [ "$log" -ef "$input" ]; then
  echo "the error log $log would replace the model input file" >&2
  exit 2
fi
# The program cuts each path to 260 characters.
for path in "$input" "$result"; do
  if [ ${#path} -gt 260 ]; then
    echo "path longer than 260 characters: $path" >&2
    exit 2
  fi
done

mkdir -p "$(dirname "$result")"
folder=$(mktemp -d "${TMPDIR:-/tmp}/varnok-run-XXXXXX")
trap 'rm -rf -- "$folder"' EXIT
# The program finds its folder from its own executable file, so a copy (or a hard link) is
# needed: a symbolic link would lead it back to the shared folder.
ln -- "$executable" "$folder/varnok" 2>/dev/null || cp -- "$executable" "$folder/varnok"
# Each path quoted, a quote inside doubled; one CR LF record per path.
q="'"
printf '%s\r\n%s\r\n' "$q${input//$q/$q$q}$q" "$q${result//$q/$q$q}$q" >"$folder/message.dat"

status=0
"$folder/varnok" || status=$?

# This run's own error log; empty after a normal end.
if [ -f "$folder/err.log" ]; then
  cp -- "$folder/err.log" "$log"
else
  : >"$log"
fi
echo "result file: $result"
echo "error log:   $log"
if [ -s "$log" ]; then
  echo "the run stopped:" >&2
  cat -- "$log" >&2
  [ "$status" -ne 0 ] || status=1
elif [ "$status" -ne 0 ]; then
  echo "the run failed with exit status $status" >&2
fi
exit "$status"
