#!/usr/bin/env bash
# Builds the module and the test probes with AddressSanitizer and
# UndefinedBehaviorSanitizer into $BUILD_DIR, then runs pytest against that
# build; arguments go to pytest (without any it runs the whole suite).
# PYTHON defaults to the project's .venv.
# Every sanitizer report is collected in $BUILD_DIR/sanitizer-logs/reports and
# shown at the end; any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
# CMake needs the interpreter's absolute path: a relative one would be looked
# up from the build directory and find another Python, without nanobind. The
# path is made absolute without resolving links, so a venv stays a venv.
PYTHON=${PYTHON:-.venv/bin/python}
case "$PYTHON" in
    /*) ;;
    */*) PYTHON="$(cd "$(dirname "$PYTHON")" && pwd)/$(basename "$PYTHON")" ;;
    *) PYTHON="$(command -v "$PYTHON")" ;;
esac
# CMake and Ninja come with the test extras into the interpreter's venv, so
# they are found there first; a system install serves otherwise.
PATH="$(dirname "$PYTHON"):$PATH"
BUILD_DIR=${BUILD_DIR:-build/asan}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENDRIL_SANITIZE=ON \
        -DPython_EXECUTABLE="$PYTHON" >/dev/null
fi
cmake --build "$BUILD_DIR" -j "${JOBS:-4}"

# The interpreter is not instrumented, so the ASan runtime must be loaded
# before anything else, and the C++ runtime with it: ASan looks up the real
# exception entry points once, at start-up, before the module is loaded.
# Both come from the compiler that built the module.
CXX_COMPILER=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$BUILD_DIR/CMakeCache.txt")
PRELOAD="$("$CXX_COMPILER" -print-file-name=libasan.so):$("$CXX_COMPILER" -print-file-name=libstdc++.so)"
LOG_DIR="$PWD/$BUILD_DIR/sanitizer-logs"
rm -rf "$LOG_DIR"
mkdir -p "$LOG_DIR"

# The sanitizers write their reports to the process's stderr (UBSan, loaded
# with the module, ignores log_path), so pytest leaves file descriptor 2 alone
# (--capture=sys) and the reports are picked out of a copy of it. Python
# keeps its interned objects for the life of the process, so leak reports
# would be noise; PYTHONMALLOC=malloc lets ASan see the bounds of every
# Python object, not only of the module's own allocations.
set +e
{
    LD_PRELOAD="$PRELOAD" \
    ASAN_OPTIONS="detect_leaks=0" \
    UBSAN_OPTIONS="print_stacktrace=1" \
    PYTHONMALLOC=malloc \
    PYTHONPATH="$PWD/$BUILD_DIR/python" \
        "$PYTHON" -m pytest -q --capture=sys "$@" 2>&1 1>&3 3>&- | tee "$LOG_DIR/stderr" >&2
} 3>&1
status=${PIPESTATUS[0]}
set -e

# A UBSan report is a "runtime error:" line and its stack trace; an ASan
# report ends with ABORTING.
sed -n -e '/runtime error:/,/^$/p' -e '/AddressSanitizer/,/ABORTING/p' "$LOG_DIR/stderr" >"$LOG_DIR/reports"
rm "$LOG_DIR/stderr"
if [ -s "$LOG_DIR/reports" ]; then
    echo "==== sanitizer reports (also in $LOG_DIR/reports)" >&2
    cat "$LOG_DIR/reports" >&2
    [ "$status" -ne 0 ] || status=1
fi
exit "$status"
