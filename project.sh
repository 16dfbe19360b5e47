#!/usr/bin/env bash
# Sets up, builds and runs the interpreter or its tests on a Debian machine.
#   ./project.sh run [ARGS...]   install what is missing, build, start zavik-view with ARGS
#   ./project.sh test            install what is missing, build, run every test, then again
#                                under AddressSanitizer and UndefinedBehaviorSanitizer
#   ./project.sh build           install what is missing and build only
#   ./project.sh bench [ARGS...] install the peer interpreters, build Release, run bench/run.py
set -euo pipefail
CALLER=$(pwd)  # run starts the interpreter here, so relative script paths mean what the caller meant
cd "$(dirname "$0")"
ROOT=$(pwd)
JOBS=$(nproc 2>/dev/null || echo 2)

PACKAGES=(build-essential cmake pkg-config python3 clang
          libgc-dev zlib1g-dev libssl-dev libcurl4-openssl-dev libffi-dev libedit-dev libstb-dev libasound2-dev
          googletest libgtest-dev python3-pil libgtk-3-dev fonts-liberation xvfb xdotool imagemagick
          # real servers the url and mail tests start on loopback, and openssl for their certificates
          nginx-light vsftpd openssl dovecot-core dovecot-imapd dovecot-pop3d python3-aiosmtpd)

# Peer interpreters and the compiler the benchmarks compare with, and valgrind for instruction
# counts; the tests never need them.
BENCH_PACKAGES=(python3 perl libffi-platypus-perl tcl lua5.4 lua-socket g++ valgrind python3-pil libpng-dev)

install_missing() {  # install_missing [PACKAGE...]: those given, or PACKAGES
    local missing=() wanted=("${PACKAGES[@]}")
    [ $# -eq 0 ] || wanted=("$@")
    for p in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}" >&2
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo=sudo
        $sudo apt-get update -qq >&2
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >&2
    fi
}

build() {  # build DIR [CMAKE ARGS...]
    local dir=$1
    shift
    cmake -S "$ROOT" -B "$dir" "$@" >/dev/null
    cmake --build "$dir" -j"$JOBS" >&2
}

run_scripts() {  # run_scripts DIR LABEL: the script tests; adds to the totals
    local dir=$1 label=$2 out
    echo "== $label: script tests"
    out=$(python3 "$ROOT/tests/run_tests.py" "$dir/zavik-view") || true
    echo "$out"
    local line
    line=$(echo "$out" | tail -n 1)
    PASSED=$((PASSED + $(echo "$line" | sed -E 's/^([0-9]+) passed.*/\1/')))
    FAILED=$((FAILED + $(echo "$line" | sed -E 's/.* ([0-9]+) failed.*/\1/')))
}

run_suite() {  # run_suite DIR LABEL: unit tests, then script tests; adds to the totals
    local dir=$1 label=$2
    echo "== $label: unit tests"
    if "$dir/unit-tests" --gtest_brief=1; then :; else FAILED_SUITES+=("$label unit"); fi
    run_scripts "$dir" "$label"
    # The same scripts by the tree walk alone, with every fast path off.
    Z2_REFERENCE_WALK=1 run_scripts "$dir" "$label reference walk"
    for t in "$ROOT"/tests/*/*_test.py; do
        [ -e "$t" ] || continue
        echo "== $label: $(basename "$t")"
        if python3 "$t" "$dir/zavik-view"; then PASSED=$((PASSED + 1)); else FAILED=$((FAILED + 1)); fi
    done
}

case "${1:-run}" in
    run)
        shift || true
        install_missing
        build "$ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
        cd "$CALLER"
        exec "$ROOT/build/zavik-view" "$@"
        ;;
    bench)
        shift || true
        install_missing
        install_missing "${BENCH_PACKAGES[@]}"
        build "$ROOT/build-release" -DCMAKE_BUILD_TYPE=Release
        exec python3 "$ROOT/bench/run.py" "$ROOT/build-release/zavik-view" "$@"
        ;;
    build)
        install_missing
        build "$ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
        ;;
    test)
        install_missing
        PASSED=0
        FAILED=0
        FAILED_SUITES=()
        build "$ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
        run_suite "$ROOT/build" release
        build "$ROOT/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DZAVIK_SANITIZE=ON
        # The collector is off under the sanitizers: ASan's fake stacks hide pointers from it.
        export GC_DONT_GC=1 ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1
        run_suite "$ROOT/build-sanitize" sanitize
        [ ${#FAILED_SUITES[@]} -eq 0 ] || echo "failed unit suites: ${FAILED_SUITES[*]}"
        echo "$PASSED passed, $FAILED failed"
        [ "$FAILED" -eq 0 ] && [ ${#FAILED_SUITES[@]} -eq 0 ]
        ;;
    *)
        echo "usage: $0 run [ARGS...] | test | build | bench [ARGS...]" >&2
        exit 2
        ;;
esac
