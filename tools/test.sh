#!/usr/bin/env bash
# Builds VARNOK and its tests and runs every test. Usage: tools/test.sh [build-folder] [extra cmake options]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
if ! grep -qx 'VARNOK_TESTS_CONFIGURED:INTERNAL=ON' "$build/CMakeCache.txt"; then
  echo "tools/test.sh: GoogleTest was not found, so there are no tests to run;" \
    "install it (Debian: apt-get install libgtest-dev) and run this again" >&2
  exit 1
fi
cmake --build "$build" -j"$(nproc)"
# No tests found is a failure, never a pass.
ctest --test-dir "$build" --output-on-failure --no-tests=error -j"$(nproc)"
