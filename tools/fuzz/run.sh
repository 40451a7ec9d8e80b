#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and UndefinedBehaviorSanitizer in
# build/fuzz, seeds each corpus from the real sample files and the test fixtures, and runs every
# target for a while, printing one summary line per target.
#
#   tools/fuzz/run.sh                       all targets, 60 seconds each
#   FUZZ_TIME=300 tools/fuzz/run.sh fernet  one target, five minutes
#
# Settings: FUZZ_TIME (seconds per target, default 60), FUZZ_JOBS (build jobs, default 2),
# FUZZ_BUILD (build folder, default build/fuzz), FUZZ_ARGS (extra libFuzzer options).
# The real samples are read from ../shared/fixtures/real beside the checkout (only read: seeds
# are copied into build/fuzz/corpus). Crash inputs land in build/fuzz/artifacts/<target>/.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
REAL="$ROOT/../shared/fixtures/real"
FIXTURES="$ROOT/tests/fixtures"
SEEDS="$ROOT/tools/fuzz/seeds"
BUILD="${FUZZ_BUILD:-$ROOT/build/fuzz}"
FUZZ_TIME="${FUZZ_TIME:-60}"
FUZZ_JOBS="${FUZZ_JOBS:-2}"
ALL_TARGETS=(version_json asset_index runtime_manifest mrpack_index curseforge_manifest fernet zip_extract)
TARGETS=("$@")
[ ${#TARGETS[@]} -eq 0 ] && TARGETS=("${ALL_TARGETS[@]}")

# clang and its runtime libraries (libFuzzer, the sanitizers), from Debian like scripts/deps.sh.
fuzzer_toolchain_works() {
  command -v clang++ >/dev/null 2>&1 || return 1
  local probe
  probe="$(mktemp -d)"
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
    >"$probe/probe.cpp"
  clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1
  local status=$?
  rm -rf "$probe"
  return $status
}
if ! fuzzer_toolchain_works; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing clang and its runtime libraries"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq clang libclang-rt-dev
  fuzzer_toolchain_works || { echo "clang cannot build a libFuzzer program" >&2; exit 1; }
fi
"$ROOT/scripts/deps.sh"

# Coverage instrumentation is slow to build: only the engine and the chosen targets are built.
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DQUELT_BUILD_UI=OFF -DQUELT_BUILD_TESTS=OFF -DQUELT_BUILD_FUZZERS=ON >/dev/null
cmake --build "$BUILD" -j "$FUZZ_JOBS" --target "${TARGETS[@]/#/fuzz_}"

# Seeds: the committed ones (crash inputs kept as regressions, hand-made shapes), then samples.
copy_seeds() {  # target, files...
  local corpus="$BUILD/corpus/$1"
  shift
  for file in "$@"; do
    [ -f "$file" ] && cp -f "$file" "$corpus/" || true
  done
}
seed_corpus() {
  local target="$1" corpus="$BUILD/corpus/$1"
  mkdir -p "$corpus"
  [ -d "$SEEDS/$target" ] && cp -f "$SEEDS/$target"/* "$corpus/" 2>/dev/null || true
  [ -d "$REAL" ] || echo "note: $REAL not found; seeding from the test fixtures only" >&2
  case "$target" in
    version_json)
      copy_seeds "$target" "$REAL"/mojang/versions/*.json "$REAL"/mojang/sha1-verified/1.*.json \
        "$REAL"/fabric/profile/*.json "$REAL"/forge/version-json/*.json \
        "$FIXTURES"/gamelib/[0-9]*.json "$FIXTURES"/gamelib/fabric-*.json "$FIXTURES"/integrity/*.json
      # A loader's version followed by the version it inherits from, split by a NUL byte.
      local child parent
      for child in "$REAL"/fabric/profile/*.json "$REAL"/forge/version-json/*.json \
                   "$REAL"/forge/install-profile/*.version.json "$FIXTURES"/gamelib/fabric-*.json; do
        [ -f "$child" ] || continue
        parent="$(grep -o '"inheritsFrom"[^,}]*' "$child" | head -1 | sed 's/.*: *"\([^"]*\)".*/\1/')"
        for candidate in "$REAL/mojang/versions/$parent.json" "$FIXTURES/gamelib/$parent.json"; do
          if [ -n "$parent" ] && [ -f "$candidate" ]; then
            { cat "$child"; printf '\0'; cat "$candidate"; } >"$corpus/pair-$(basename "$child" .json)"
            break
          fi
        done
      done
      ;;
    asset_index) copy_seeds "$target" "$REAL"/mojang/assets/indexes/*.json ;;
    runtime_manifest)
      copy_seeds "$target" "$REAL"/mojang/java-runtime/*.json "$FIXTURES"/gamelib/java-runtime-*.json ;;
    mrpack_index)
      copy_seeds "$target" "$REAL"/modrinth/mrpack/*.json "$FIXTURES"/packs/*.modrinth.index.json ;;
    curseforge_manifest)
      copy_seeds "$target" "$REAL"/curseforge/*.json "$FIXTURES"/packs/*.manifest.json ;;
    fernet)
      # One seed per token of the published test vectors.
      local n=0 token
      for token in $(cat "$FIXTURES"/fernet/*.json | grep -o '"token": *"[^"]*"' | sed 's/.*"\([^"]*\)"$/\1/'); do
        printf '%s' "$token" >"$corpus/token-$n"
        n=$((n + 1))
      done
      ;;
    zip_extract)
      # Real pack indexes packed the way a modpack archive holds them (ziptool comes with libzip).
      if command -v ziptool >/dev/null 2>&1; then
        local index
        for index in "$REAL"/modrinth/mrpack/*.json; do
          [ -f "$index" ] || continue
          local zip="$corpus/$(basename "$index" .json).mrpack"
          rm -f "$zip"
          ziptool -n "$zip" add_file modrinth.index.json "$index" 0 0 \
            add_dir overrides/ add_file overrides/config/options.txt "$index" 0 64 >/dev/null
        done
      fi
      ;;
  esac
}

# A smaller quarantine than the default 256 MB roughly doubles the speed of the JSON targets.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1:quarantine_size_mb=64}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# The targets write their scratch files here; a memory-backed folder keeps the disk out of it.
SCRATCH="$(mktemp -d "${FUZZ_SCRATCH:-/dev/shm}/quelt-fuzz.XXXXXX" 2>/dev/null || mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT

declare -a SUMMARY
status=0
for target in "${TARGETS[@]}"; do
  seed_corpus "$target"
  mkdir -p "$BUILD/artifacts/$target" "$BUILD/logs"
  log="$BUILD/logs/$target.log"
  echo "== fuzz_$target for ${FUZZ_TIME}s ($(ls "$BUILD/corpus/$target" | wc -l) seeds)"
  dict=()
  case "$target" in fernet | zip_extract) ;; *) dict=(-dict="$ROOT/tools/fuzz/json.dict") ;; esac
  set +e
  # shellcheck disable=SC2086
  TMPDIR="$SCRATCH" "$BUILD/tools/fuzz/fuzz_$target" "$BUILD/corpus/$target" "${dict[@]}" \
    -max_total_time="$FUZZ_TIME" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$BUILD/artifacts/$target/" ${FUZZ_ARGS:-} >"$log" 2>&1
  code=$?
  set -e
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)"
  last="$(grep -E '^#[0-9]+' "$log" | tail -1 || true)"
  cov="$(sed -n 's/.*cov: \([0-9]*\).*/\1/p' <<<"$last")"
  ft="$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")"
  corp="$(sed -n 's/.* corp: \([0-9]*\/[0-9A-Za-z]*\).*/\1/p' <<<"$last")"
  speed="$(sed -n 's/.*exec\/s: \([0-9]*\).*/\1/p' <<<"$last")"
  if [ $code -eq 0 ]; then
    finding="no findings"
  else
    status=1
    artifact="$(grep -o "Test unit written to [^ ]*" "$log" | tail -1 | sed 's/Test unit written to //' || true)"
    reason="$(grep -m1 -E 'ERROR: (AddressSanitizer|libFuzzer|LeakSanitizer)|runtime error:|terminate called|fuzz invariant failed' "$log" || echo "exit code $code")"
    finding="FOUND: ${reason} -> ${artifact:-see $log}"
  fi
  SUMMARY+=("fuzz_$target: ${runs:-?} runs, ${speed:-?} exec/s, cov ${cov:-?}, ft ${ft:-?}, corpus ${corp:-?}; $finding")
  echo "${SUMMARY[-1]}"
done

echo
echo "== Summary (${FUZZ_TIME}s per target; logs in $BUILD/logs)"
printf '%s\n' "${SUMMARY[@]}"
exit $status
