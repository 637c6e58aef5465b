#!/usr/bin/env bash
# Runs VARNOK on one model: tools/run_model.sh INPUT RESULT [EXECUTABLE]
#
# The program takes its two paths from message.dat beside its executable (default build/varnok)
# and writes err.log there. So that runs started at the same time never share those two files,
# each call runs a copy of the executable in a fresh temporary folder of its own (under TMPDIR,
# or /tmp when TMPDIR is too long for the program's 260-character paths), with its own
# message.dat naming the absolute paths of INPUT and RESULT; the executable's folder is not
# written. The run's error log is kept beside the result as RESULT.err.log, and the temporary
# folder is removed. The script then says which result the user is looking at:
#   "result file: RESULT" after a normal end;
#   "result file: RESULT was not written; an earlier one is left as it was" or "...; there is
#   none" when the run ended before creating it: a refused model, a model that cannot be read,
#   a result path that cannot be written;
#   "result file: RESULT is empty" when the run stopped or failed after creating or emptying it,
#   e.g. a stop during the simulation;
#   "result file: RESULT may be incomplete" when it stopped or failed after writing into it.
# The script exits non-zero when the run stopped (the error log holds the message, printed here)
# or failed (the program's non-zero exit status).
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

# The program cuts each path at 260 characters, counted in bytes: a letter outside ASCII
# takes two or more.
bytes() {
  local LC_ALL=C
  echo "${#1}"
}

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
for path in "$input" "$result"; do
  if [ "$(bytes "$path")" -gt 260 ]; then
    echo "path longer than 260 characters: $path" >&2
    exit 2
  fi
done

mkdir -p "$(dirname "$result")"
# The program finds its folder from the path of its own executable, all links resolved, and
# reads <folder>/message.dat and writes <folder>/err.log, each path cut at 260 bytes: with a
# longer folder the run would end with error 29. A TMPDIR too long for that is passed over
# for /tmp, with a note.
folder=$(mktemp -d "${TMPDIR:-/tmp}/varnok-run-XXXXXX")
folder=$(realpath -- "$folder")
trap 'rm -rf -- "$folder"' EXIT
if [ "$(bytes "$folder/message.dat")" -gt 260 ]; then
  rm -rf -- "$folder"
  folder=$(mktemp -d /tmp/varnok-run-XXXXXX)
  folder=$(realpath -- "$folder")
  if [ "$(bytes "$folder/message.dat")" -gt 260 ]; then
    echo "the temporary folder $folder is too long for the program's 260-character paths;" \
      "set TMPDIR to a shorter folder" >&2
    exit 2
  fi
  echo "note: TMPDIR is too long for the program's 260-character paths; the run's folder is $folder" >&2
fi
# A copy (or a hard link) is needed: a symbolic link would lead the program back to the
# shared folder.
ln -- "$executable" "$folder/varnok" 2>/dev/null || cp -- "$executable" "$folder/varnok"
# Each path quoted, a quote inside doubled; one CR LF record per path.
q="'"
printf '%s\r\n%s\r\n' "$q${input//$q/$q$q}$q" "$q${result//$q/$q$q}$q" >"$folder/message.dat"

# Whether this run created or emptied the result file is told from the file itself: the program
# creates it (or empties an earlier one) only after the whole model has been read and set up,
# and a run that ends before then does not touch it. So device, inode, size and inode change
# time (which no user can set back) are the same before and after such a run, and differ after
# one that created or emptied the file; only an empty file emptied again within one tick of the
# file system's clock could look untouched, and then either answer is true. The console output
# is not used: reading it would hold back the program's progress lines.
fileState() { stat -L -c '%d %i %s %z' -- "$result" 2>/dev/null || echo absent; }
before=$(fileState)

status=0
"$folder/varnok" || status=$?

# This run's own error log; empty after a normal end.
if [ -f "$folder/err.log" ]; then
  cp -- "$folder/err.log" "$log"
else
  : >"$log"
fi
if [ "$status" -eq 0 ] && [ ! -s "$log" ]; then
  echo "result file: $result"
elif [ "$(fileState)" = "$before" ]; then
  if [ "$before" = absent ]; then
    echo "result file: $result was not written; there is none"
  else
    echo "result file: $result was not written; an earlier one is left as it was"
  fi
elif [ ! -s "$result" ]; then
  echo "result file: $result is empty"
else
  echo "result file: $result may be incomplete"
fi
echo "error log:   $log"
if [ -s "$log" ]; then
  echo "the run stopped:" >&2
  cat -- "$log" >&2
  [ "$status" -ne 0 ] || status=1
elif [ "$status" -ne 0 ]; then
  echo "the run failed with exit status $status" >&2
fi
exit "$status"
