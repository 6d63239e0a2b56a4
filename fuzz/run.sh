#!/usr/bin/env bash
# Builds the fuzz targets with clang, AddressSanitizer and libFuzzer in
# build-fuzz/ and runs one of them, or each in turn.
#   fuzz/run.sh                          every target for two minutes
#   fuzz/run.sh database_reader          one target (modbus_reply, database_reader, typed_value,
#                                        dump_reader, arc_value_file)
#   fuzz/run.sh typed_value -runs=50000  any libFuzzer options after the target
set -euo pipefail
cd "$(dirname "$0")/.."
targets=(modbus_reply database_reader typed_value dump_reader arc_value_file)
chosen=("${targets[@]}")
if [ $# -gt 0 ] && [[ "$1" != -* ]]; then
  chosen=("$1")
  shift
fi
args=("$@")
if [ ${#args[@]} -eq 0 ]; then args=(-max_total_time=120); fi

bash scripts/install-deps
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DVARNEL_FUZZ=ON -DVARNEL_BUILD_TESTS=OFF -DVARNEL_BUILD_BENCH=OFF
cmake --build build-fuzz --target "${chosen[@]/#/fuzz_}" auxlib32 -j"${JOBS:-$(nproc)}"

seed() {  # seed CORPUS NAME BYTES (printf format)
  mkdir -p "$1"
  # shellcheck disable=SC2059
  printf "$3" > "$1/$2"
}

for target in "${chosen[@]}"; do
  corpus=build-fuzz/corpus/$target
  mkdir -p "$corpus"
  case $target in
    modbus_reply)
      # A good read reply, a write echo and an exception.
      seed "$corpus" read '\x01\x01\x03\x04\x00\x00\x00\x01\x3b\xf3'
      seed "$corpus" write '\x01\x01\x10\x00\x05\x00\x02\x51\xc9'
      seed "$corpus" exception '\x01\x01\x83\x02\xc0\xf1'
      ;;
    database_reader)
      # The shipped file and the small test map.
      cp data/database.vdb "$corpus/shipped.vdb"
      cp tests/data/database_small.vdb "$corpus/small.vdb"
      ;;
    typed_value)
      # First byte: register (value mod 14), bit 6 the decimal comma, bit 7 a
      # hexadecimal message; then the typed text.
      seed "$corpus" float '\x00-12.5E3'
      seed "$corpus" integer '\x01+2147483647'
      seed "$corpus" hex '\x02&H1F&'
      seed "$corpus" packed '\x0bHELLO world'
      seed "$corpus" date '\x0505/11/2026'
      seed "$corpus" option '\x0792 (opt 92)'
      seed "$corpus" bitmask '\x08&HFFFFFFFF'
      seed "$corpus" comma '\x401,5'
      seed "$corpus" message '\x8001, 03, 00, 00, 00, 01'
      seed "$corpus" decimal '\x0e1, 3, 0, 0, 0, 1'
      ;;
    dump_reader)
      # Dumps as the writer makes them.
      for dump in tests/data/dump/*_tab.txt tests/data/dump/*_fixed.txt tests/data/dump/*.AUTO_REGDUMP; do
        cp "$dump" "$corpus/"
      done
      ;;
    arc_value_file)
      # First byte: the unit type (mod 8, less 1); then the value file.
      { printf '\x06'; cat tests/data/dump/conversion_input.txt; } > "$corpus/quellmont"
      { printf '\x00'; printf 'V1.08\r\n0 0 00000002\r\n1 1 <Reg read exception>\r\n'; } > "$corpus/legacy"
      ;;
    *) echo "unknown target: $target" >&2; exit 2 ;;
  esac
  echo "== $target"
  VARNEL_WINDIR=$(mktemp -d) ASAN_OPTIONS=detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS} QT_QPA_PLATFORM=offscreen \
    "build-fuzz/bin/fuzz_$target" "${args[@]}" "$corpus"
done
