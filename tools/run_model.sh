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
# or failed (the program's non-zero exit status). A normal end also needs this run's own error
# log (err.log created in its temporary folder) and a result file that this run wrote and left
# non-empty; without them the script says the program did not leave its error log or did not
# write the result file, gives the result file line that fits, and exits with 1.
#
# Refused before running, with exit status 2 and a message naming the path: an INPUT or RESULT
# that ends in a blank or a line break (the program drops trailing blanks of the paths it reads,
# and the shell drops trailing line breaks), a path longer than 260 characters, and a RESULT or
# RESULT.err.log that is INPUT, the executable or this script (the same file by any name).
#
# Killed, the script stops its run: on TERM, INT or HUP it ends the program (TERM, then waits
# for it), keeps its error log as RESULT.err.log, says what RESULT holds and exits with 128 plus
# the signal's number. The program runs under a parent-death signal (util-linux setpriv
# --pdeathsig KILL), so a KILL of the script kills it too; then nothing of the script runs and
# the temporary folder is left, with the run's err.log; RESULT.err.log is not written. Without
# a setpriv that has --pdeathsig the script refuses to run (exit status 2).
set -euo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 INPUT RESULT [EXECUTABLE]" >&2
  exit 2
fi
# The program drops the trailing blanks of the paths it reads, and $(...) drops trailing line
# breaks: such a path would name another file than the one given.
for given in "the model input file:$1" "the result file:$2"; do
  what=${given%%:*} path=${given#*:}
  case $path in
    *' ' | *$'\n')
      echo "$what path ends in a blank or a line break: $(printf %q "$path")" >&2
      exit 2
      ;;
  esac
done

root=$(cd "$(dirname "$0")/.." && pwd)
input=$(realpath -m -- "$1")
result=$(realpath -m -- "$2")
executable=$(realpath -m -- "${3:-$root/build/varnok}")
log="$result.err.log"
script=$(realpath -m -- "${BASH_SOURCE[0]}")

# The program refuses a path longer than 260 characters, counted in bytes: a letter outside
# ASCII takes two or more.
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
# Neither file the run writes may be a file the run needs: the same file by any name.
for written in "the result file:$result" "the error log:$log"; do
  what=${written%%:*} path=${written#*:}
  if [ "$path" -ef "$input" ]; then
    echo "$what $path would replace the model input file" >&2
    exit 2
  elif [ "$path" -ef "$executable" ]; then
    echo "$what $path would replace the executable $executable" >&2
    exit 2
  elif [ "$path" -ef "$script" ]; then
    echo "$what $path would replace this script $script" >&2
    exit 2
  fi
done
for path in "$input" "$result"; do
  if [ "$(bytes "$path")" -gt 260 ]; then
    echo "path longer than 260 characters: $path" >&2
    exit 2
  fi
done

# The program runs under a parent-death signal, so that a KILL of this script, which no trap
# sees, kills it too (setpriv execs the program, which stays this script's own child).
if ! setpriv --pdeathsig KILL -- true 2>/dev/null; then
  echo "setpriv with --pdeathsig (util-linux) not found: without it the program would go on" \
    "running after a KILL of this script" >&2
  exit 2
fi

mkdir -p "$(dirname "$result")"
# The program finds its folder from the path of its own executable, all links resolved, and
# reads <folder>/message.dat and writes <folder>/err.log, each path at most 260 bytes long: from
# a longer folder the run ends with error 29. A TMPDIR too long for that is passed over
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

# This run's own error log, kept as RESULT.err.log (empty when the program left none).
ownLog=no
keepLog() {
  if [ -f "$folder/err.log" ]; then
    ownLog=yes
    cp -- "$folder/err.log" "$log"
  else
    : >"$log"
  fi
}
# Which result file the user is looking at; "new" after a normal end that wrote it.
sayResult() {
  if [ "$1" = new ]; then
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
  fi
}

# Killed by TERM, INT or HUP, the script ends its program and waits for it before the EXIT trap
# removes the folder. Bash runs a trap while it waits in `wait`, not while a command runs in the
# foreground, hence the program in the background. $! is the program once it has been started
# (no other command is started in the background). A line that cannot be printed any more (a
# closed terminal) does not keep the rest from being done.
ended=no
# shellcheck disable=SC2317 # run by the traps below
killed() {
  trap '' TERM INT HUP
  set +e
  if [ -z "${!:-}" ]; then
    echo "the script received SIG$1 before its run started; nothing was written" >&2
  else
    if [ "$ended" = no ]; then
      kill -TERM "$!" 2>/dev/null
      wait "$!"
    fi
    keepLog
    sayResult stopped
    echo "the script received SIG$1 and stopped its run" >&2
  fi
  exit $((128 + $2))
}
trap 'killed TERM 15' TERM
trap 'killed INT 2' INT
trap 'killed HUP 1' HUP

status=0
setpriv --pdeathsig KILL -- "$folder/varnok" &
wait "$!" || status=$?
ended=yes

keepLog
# A normal end leaves this run's err.log, empty, and a result file that this run wrote: an
# exit status of 0 alone may come from a program that did not run in the folder at all.
wrote=no
if [ "$(fileState)" != "$before" ] && [ -s "$result" ]; then
  wrote=yes
fi
if [ "$status" -eq 0 ] && [ "$ownLog" = yes ] && [ ! -s "$log" ] && [ "$wrote" = yes ]; then
  sayResult new
else
  sayResult other
fi
if [ -s "$log" ]; then
  [ "$status" -ne 0 ] || status=1
elif [ "$status" -ne 0 ]; then
  echo "the run failed with exit status $status" >&2
else
  if [ "$ownLog" = no ]; then
    echo "the run failed: the program ended with exit status 0 but left no err.log in its folder" >&2
  fi
  if [ "$wrote" = no ]; then
    echo "the run failed: the program ended with exit status 0 but did not write the result file" >&2
  fi
  [ "$ownLog" = yes ] && [ "$wrote" = yes ] || status=1
fi
exit "$status"
