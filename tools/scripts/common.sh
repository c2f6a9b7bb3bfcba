# Shared by ./play and ./check, which source it from the repository's root.

jobs=${KEST_JOBS:-$(nproc)}

say() { printf '\033[1m==> %s\033[0m\n' "$*"; }

# A clock faker preloaded into every process (libfaketime) reads the clock as the address sanitizer starts, which then
# takes a free of the loader's for a double free: every test of the sanitizer build dies before it begins. The tests
# play on a day of their own, which KEST_DATE sets. Those of the build without the sanitizers run under a faker, but
# only with the monotonic clock left real: the network's time limits and the tests' waits run on it.
refuse_clock_faker() {
  [[ "${LD_PRELOAD:-}" == *faketime* || -n "${FAKETIME:-}" ]] || return 0
  echo "$(basename "$0"): cannot run the sanitizer build under a clock faker (libfaketime in LD_PRELOAD, or FAKETIME" \
    "set): it reads the clock as the address sanitizer starts, and every test dies at once of a \"double-free\"." \
    "The tests keep a day of their own, which KEST_DATE='2028-02-29 23:59' sets. To run them under the faker all the" \
    "same, build them without the sanitizers (cmake --preset plain && ninja -C build/plain kest-tests kest-drive)" \
    "and run ctest --test-dir build/plain with the monotonic clock left real (FAKETIME_DONT_FAKE_MONOTONIC=1): the" \
    "network's time limits and the tests' waits run on it, and with it faked tests fail as timeouts." >&2
  exit 2
}

# ctest's choice of tests into the array `selection`: those whose name matches $1, or all. Picked by name, the
# hostile-server rows, the unit tests and the grouped game tests run one to a process; all of them run in their groups,
# several to a process.
select_tests() {
  selection=(-LE '^(row|unit|game)$')
  if [ -n "${1:-}" ]; then selection=(-R "$1" -LE '^(rows|units|games)$'); fi
}

install_packages() {
  local wanted missing
  wanted=$(grep -vE '^(#|$)' packages.txt | sort)
  missing=$(comm -23 <(echo "$wanted") \
    <(dpkg-query -W -f '${db:Status-Status} ${Package}\n' | sed -n 's/^installed //p' | sort -u))
  [ -n "$missing" ] || return 0

  say "Installing" $missing
  local as_root=()
  [ "$(id -u)" = 0 ] || as_root=(sudo)
  "${as_root[@]}" apt-get update
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
}

# build PRESET [TARGET...]
build() {
  local preset=$1
  shift
  say "Building into build/$preset"
  [ -f "build/$preset/build.ninja" ] || cmake --preset "$preset"
  # The stamp of the system headers is checked at every build: it is news only when it makes something again.
  ninja -C "build/$preset" -j "$jobs" "$@" | { grep -v -e '^\[[0-9]*/[0-9]*\] Stamping the system headers$' || true; }
}

# build_quietly PRESET: the same, but it says nothing unless there is something to build. A dry run cannot tell: for the
# globbed sources it always plans to re-run CMake.
build_quietly() {
  local preset=$1
  [ -f "build/$preset/build.ninja" ] || { build "$preset"; return; }
  ninja -C "build/$preset" -j "$jobs" | {
    local line said=
    while IFS= read -r line; do
      case $line in
        "ninja: Entering directory"* | *"Re-checking globbed directories"* | *"Stamping the system headers" | \
          "ninja: no work to do.") continue ;;
      esac
      [ -n "$said" ] || { say "Building into build/$preset"; said=1; }
      printf '%s\n' "$line"
    done
  }
}
