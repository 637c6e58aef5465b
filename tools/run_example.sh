#!/usr/bin/env bash
# Builds VARNOK and runs it on the shipped example model (build/message.dat names it).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target varnok
./build/varnok
