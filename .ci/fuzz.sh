#!/usr/bin/env bash
# Builds the fuzz targets with Clang's libFuzzer (and ASan + UBSan), fuzzes each for a bounded
# time from its committed corpus, the seeds, the BMP Suite and the regression corpus, then replays
# the regression corpus. FUZZ_SECONDS sets the time per target (default 60). An input that fails
# is kept in build-fuzz/artifacts/; add it to fuzz/regressions/ together with the fix. After long
# runs, fold what they found into fuzz/corpus/<target>/ with the target's -merge=1.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-fuzz
seconds=${FUZZ_SECONDS:-60}
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBWSHADE_BUILD_FUZZERS=ON -DBWSHADE_SANITIZE=address,undefined \
  -DBWSHADE_BUILD_TESTS=OFF -DBWSHADE_BUILD_TOOLS=OFF -DBWSHADE_WARNINGS_AS_ERRORS=ON
cmake --build "$build" -j"$(nproc)"
mkdir -p "$build/artifacts"
jobs=$(( $(nproc) / 3 > 0 ? $(nproc) / 3 : 1 ))
for target in load_fuzzer header_query_fuzzer export_fuzzer variant_fuzzer rle_encoder_fuzzer; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  log="$build/$target.log"
  # The targets run one after the other, each with several workers sharing its corpus.
  if ! "$build/fuzz/$target" "$corpus" "fuzz/corpus/$target" fuzz/seeds tests/data/bmpsuite \
      tests/data/variants fuzz/regressions -dict=fuzz/bmp.dict \
      -max_total_time="$seconds" -max_len=4096 -timeout=20 -rss_limit_mb=3072 \
      -fork="$jobs" -ignore_crashes=0 -artifact_prefix="$build/artifacts/$target-" \
      >"$log" 2>&1; then
    tail -n 80 "$log"
    echo "$target failed; the input is in $build/artifacts/" >&2
    exit 1
  fi
  echo "$target: $(grep -E 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -n 1)"
  "$build/fuzz/$target" -runs=0 fuzz/regressions 2>&1 | tail -n 1
done
