#!/usr/bin/env bash
# Builds the fuzz targets with clang, AddressSanitizer and libFuzzer in
# build-fuzz/ and runs one of them, or each in turn.
#   fuzz/run.sh                          every target of fuzz/targets for two minutes
#   fuzz/run.sh database_reader          one target
#   fuzz/run.sh typed_value -runs=50000  any libFuzzer options after the target
# Each target starts from its kept inputs (fuzz/corpus/<target>/ and the
# seeds fuzz/targets names) and keeps what it finds in
# build-fuzz/corpus/<target>/; a crash's input goes to build-fuzz/crashes/<target>/.
# Once the crash is fixed, copy its input to fuzz/corpus/<target>/ (named
# crash-<what>), where the regular build's suite replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
declare -A seeds=()
targets=()
while read -r name _ rest; do
  [[ -z "$name" || "$name" == \#* ]] && continue
  targets+=("$name")
  seeds[$name]="$rest"
done < fuzz/targets
chosen=("${targets[@]}")
if [ $# -gt 0 ] && [[ "$1" != -* ]]; then
  if [ -z "${seeds[$1]+set}" ]; then
    echo "unknown target: $1 (one of: ${targets[*]})" >&2
    exit 2
  fi
  chosen=("$1")
  shift
fi
args=("$@")
if [ ${#args[@]} -eq 0 ]; then args=(-max_total_time=120); fi

bash scripts/install-deps
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DVARNEL_FUZZ=ON -DVARNEL_BUILD_TESTS=OFF -DVARNEL_BUILD_BENCH=OFF
cmake --build build-fuzz --target "${chosen[@]/#/fuzz_}" -j"${JOBS:-$(nproc)}"

for target in "${chosen[@]}"; do
  corpus=build-fuzz/corpus/$target
  crashes=build-fuzz/crashes/$target
  mkdir -p "$corpus" "$crashes"
  kept=()
  [ -d "fuzz/corpus/$target" ] && kept+=("fuzz/corpus/$target")
  for seed in ${seeds[$target]}; do
    if [ -d "$seed" ]; then
      kept+=("$seed")
    else
      cp "$seed" "$corpus/"
    fi
  done
  echo "== $target"
  VARNEL_WINDIR=$(mktemp -d) ASAN_OPTIONS=detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS} QT_QPA_PLATFORM=offscreen \
    "build-fuzz/bin/fuzz_$target" -artifact_prefix="$crashes/" "${args[@]}" "$corpus" "${kept[@]}"
done
