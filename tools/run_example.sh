#!/usr/bin/env bash
# Builds VARNOK and runs it on the shipped example model; the result goes to build/clearwater.out.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target varnok
tools/run_model.sh examples/clearwater.inp build/clearwater.out build/varnok
