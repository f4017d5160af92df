#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (in build-asan/, by sanitize.sh) and runs each one
# from its seed corpus (the real content, the shipped input scripts, a
# recording of a short game and the files in fuzz/corpus/) for a number of
# inputs. The targets read from memory, so 10,000 inputs take seconds; a
# target that cannot reach its count within the time cap fails the run, as
# one that crashes does.
# Usage: scripts/fuzz.sh [inputs per target, default 10000] [cap in seconds per target, default 300]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-10000}
cap=${2:-300}
build_dir=$here/build-asan
# The fuzz targets are built with the sanitizer build (build-asan/).
"$here/scripts/sanitize.sh" --build-only

targets=(kvs_file prefs_file scores_board content_file input_script recording)

# Seeds: copied into a scratch corpus, so what a run finds stays out of the tree.
corpus=$build_dir/corpus
rm -rf "$corpus"
for t in "${targets[@]}"; do mkdir -p "$corpus/$t"; done
cp "$here"/fuzz/corpus/kvs_file/* "$corpus/kvs_file/"
cp "$here"/fuzz/corpus/prefs_file/* "$corpus/prefs_file/"
cp "$here"/fuzz/corpus/scores_board/* "$corpus/scores_board/"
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
  if "$build_dir/fuzz/fuzz_$t" -runs="$runs" -max_total_time="$cap" -max_len=65536 -rss_limit_mb=2048 -timeout=10 \
       -print_final_stats=1 -artifact_prefix="$build_dir/crash-$t-" "$corpus/$t" >"$build_dir/fuzz-$t.log" 2>&1; then
    done_runs=$(grep -Eo '^stat::number_of_executed_units: *[0-9]+' "$build_dir/fuzz-$t.log" | grep -Eo '[0-9]+$' || true)
    if [ "${done_runs:-0}" -lt "$runs" ]; then
      echo "fuzz $t: only ${done_runs:-0} of $runs inputs within $cap s (log: build-asan/fuzz-$t.log)"
      failed=1
    else
      echo "fuzz $t: clean, $done_runs inputs in $(( $(date +%s) - start )) s"
    fi
  else
    echo "fuzz $t: FAILED (log: build-asan/fuzz-$t.log)"
    tail -40 "$build_dir/fuzz-$t.log"
    failed=1
  fi
done
exit $failed
