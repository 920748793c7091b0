#!/usr/bin/env bash
# Runs the test program and the fuzz corpus replays under Valgrind's memcheck: any invalid access,
# use of uninitialised memory or leak fails the job. The test program is split into shards that
# run side by side, since memcheck is slow. The nearest colour search's comparisons over all 2^24
# colours would take hours there; its sampled comparisons run the same code.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-valgrind
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBWSHADE_WARNINGS_AS_ERRORS=ON
cmake --build "$build" -j"$(nproc)"

memcheck=(valgrind --tool=memcheck --error-exitcode=99 --leak-check=full
          --errors-for-leak-kinds=definite,indirect,possible --track-origins=yes --quiet
          --suppressions=.ci/valgrind.supp)
shards=$(nproc)
pids=()
for ((shard = 0; shard < shards; ++shard)); do
  GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$shard \
    "${memcheck[@]}" --log-file="$build/memcheck-tests-$shard.log" \
    "$build/tests/bwshade_tests" --gtest_brief=1 --gtest_filter='-NearestColourSearchTest.EveryColour*' >"$build/memcheck-tests-$shard.out" 2>&1 &
  pids+=($!)
done
for target in $(awk '!/^#/ && NF { print $1 }' fuzz/targets.txt); do
  "${memcheck[@]}" --log-file="$build/memcheck-$target.log" \
    "$build/fuzz/$target" fuzz/regressions fuzz/seeds tests/data/bmpsuite tests/data/variants \
    "fuzz/corpus/$target" \
    >"$build/memcheck-$target.out" 2>&1 &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
if ((failed)); then
  for log in "$build"/memcheck-*.log "$build"/memcheck-*.out; do
    if [[ -s $log ]]; then echo "== $log"; tail -n 60 "$log"; fi
  done
  echo "memcheck found errors" >&2
  exit 1
fi
echo "memcheck: no errors, no leaks"
