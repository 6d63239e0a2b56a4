#!/usr/bin/env bash
# Builds the fuzz targets with clang, AddressSanitizer and libFuzzer in
# build-fuzz/ and runs the Modbus reply fuzzer.
#   fuzz/run.sh                 a million executions
#   fuzz/run.sh -runs=5000000   any libFuzzer options
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DVARNEL_FUZZ=ON -DVARNEL_BUILD_TESTS=OFF -DVARNEL_BUILD_BENCH=OFF
cmake --build build-fuzz --target fuzz_modbus_reply -j"$(nproc)"
corpus=build-fuzz/corpus/modbus_reply
mkdir -p "$corpus"
# Seeds: a good read reply, a write echo and an exception.
printf '\x01\x01\x03\x04\x00\x00\x00\x01\x3b\xf3' > "$corpus/read"
printf '\x01\x01\x10\x00\x05\x00\x02\x51\xc9' > "$corpus/write"
printf '\x01\x01\x83\x02\xc0\xf1' > "$corpus/exception"
args=("$@")
if [ ${#args[@]} -eq 0 ]; then args=(-runs=1000000); fi
ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen build-fuzz/bin/fuzz_modbus_reply "${args[@]}" "$corpus"
