#!/usr/bin/env bash
# Runs the README's GNU parallel block (or the man page's example), exactly as written there, on a tree of pictures with a
# cut-short one: every other file is converted as bmp2bw converts it alone, the cut-short one
# fails the run and leaves no output. After it is repaired and one output is removed, the same
# block converts those two and leaves every other output untouched.
#   bmp2bw_parallel_test.sh BMP2BW README.md|bmp2bw.1 SAMPLE.bmp
set -euo pipefail
bmp2bw=$1 readme=$2 sample=$3
if ! command -v parallel >/dev/null; then
  echo "GNU parallel is not installed (Debian: apt-get install parallel)"
  exit 77
fi
if [[ "$readme" == *.1 ]]; then
  # The man page's example, from "cd pictures" to its parallel line, with roff's escapes undone.
  block=$(sed -n '/^cd pictures/,/parallel/p' "$readme" | sed "s/\\\\-/-/g; s/\\\\(aq/'/g")
else
  block=$(sed -n '/<!-- tested by tests\/bmp2bw_parallel_test.sh -->/,/^```$/p' "$readme" |
    sed '1,2d;$d')
fi
if [[ -z "$block" ]]; then
  echo "no tested block in $readme" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
PATH=$(dirname "$bmp2bw"):$PATH
export PATH

names=(top.bmp a/one.bmp a/b/two.bmp "c/with space.bmp" c/cut.bmp)
for name in "${names[@]}"; do
  mkdir -p "$work/pictures/$(dirname "$name")"
  cp "$sample" "$work/pictures/$name"
done
head -c 1000 "$sample" >"$work/pictures/c/cut.bmp"
"$bmp2bw" "$sample" "$work/expected.bmp"

run_block() {
  (cd "$work" && bash -c "$block") 2>"$work/errors" && status=0 || status=$?
}

# Exactly the converted outputs of the good pictures, and nothing else.
check_outputs() {
  local expected_count=$1 found name
  found=$(cd "$work/shaded" && find . -type f | wc -l)
  if [[ "$found" != "$expected_count" ]]; then
    echo "shaded/ holds $found files, not $expected_count:" >&2
    (cd "$work/shaded" && find . -type f) >&2
    exit 1
  fi
  for name in "${names[@]}"; do
    if [[ -e "$work/shaded/$name" ]] && ! cmp -s "$work/shaded/$name" "$work/expected.bmp"; then
      echo "shaded/$name differs from what bmp2bw writes alone" >&2
      exit 1
    fi
  done
}

run_block
if [[ $status != 1 ]] || ! grep -q 'c/cut.bmp: picture cut short' "$work/errors"; then
  echo "the first run should fail for c/cut.bmp alone; it exited with $status:" >&2
  cat "$work/errors" >&2
  exit 1
fi
if [[ -e "$work/shaded/c/cut.bmp" ]]; then
  echo "the cut-short picture has an output" >&2
  exit 1
fi
check_outputs 4

cp "$sample" "$work/pictures/c/cut.bmp"
rm "$work/shaded/a/one.bmp"
kept=$(cd "$work/shaded" && stat -c '%n %i %Y' top.bmp a/b/two.bmp "c/with space.bmp")
run_block
if [[ $status != 0 ]]; then
  echo "the rerun exited with $status:" >&2
  cat "$work/errors" >&2
  exit 1
fi
check_outputs 5
if [[ "$(cd "$work/shaded" && stat -c '%n %i %Y' top.bmp a/b/two.bmp "c/with space.bmp")" != "$kept" ]]; then
  echo "the rerun rewrote outputs that were there" >&2
  exit 1
fi
echo "the parallel recipe of $(basename "$readme") converts the tree, and a rerun converts only what is missing"
