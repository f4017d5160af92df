#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (in build-asan/, by sanitize.sh) and runs each one
# briefly from its seed corpus: the real content, the shipped input scripts,
# a recording of a short game and the files in fuzz/corpus/.
# Usage: scripts/fuzz.sh [seconds per target, default 10]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-10}
build_dir=$here/build-asan
# The fuzz targets are built with the sanitizer build (build-asan/).
"$here/scripts/sanitize.sh" --build-only

targets=(kvs_file prefs_file content_file input_script recording)

# Seeds: copied into a scratch corpus, so what a run finds stays out of the tree.
corpus=$build_dir/corpus
rm -rf "$corpus"
for t in "${targets[@]}"; do mkdir -p "$corpus/$t"; done
cp "$here"/fuzz/corpus/kvs_file/* "$corpus/kvs_file/"
cp "$here"/fuzz/corpus/prefs_file/* "$corpus/prefs_file/"
find "$here/content" -name '*.json' -exec cp --backup=numbered {} "$corpus/content_file/" \;
cp "$here"/docs/*.jsonl "$corpus/input_script/"
if [ -x "$here/build/app/zarnock" ]; then
  "$here/build/app/zarnock" --headless --seconds 3 --seed 5 --input "$here/docs/weave-input.jsonl" \
    --record "$corpus/recording/short.jsonl" --data-dir "$build_dir/fuzz-data" >/dev/null 2>&1 || true
fi
cp "$here"/docs/*.jsonl "$corpus/recording/"

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=0
for t in "${targets[@]}"; do
  start=$(date +%s)
  if "$build_dir/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -timeout=10 \
       -print_final_stats=0 -artifact_prefix="$build_dir/crash-$t-" "$corpus/$t" >"$build_dir/fuzz-$t.log" 2>&1; then
    runs=$(grep -Eo '^#[0-9]+' "$build_dir/fuzz-$t.log" | tail -1 | tr -d '#')
    echo "fuzz $t: clean, ${runs:-0} inputs in $(( $(date +%s) - start )) s"
  else
    echo "fuzz $t: FAILED (log: build-asan/fuzz-$t.log)"
    tail -40 "$build_dir/fuzz-$t.log"
    failed=1
  fi
done
exit $failed
