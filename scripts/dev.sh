#!/usr/bin/env bash
# Fast developer loop: incremental CMake build into $BUILD_DIR, then pytest
# against that build. PYTHON defaults to the project's .venv. Arguments go to
# pytest as they are: given test files or node ids, only those run; without
# any, pytest runs its configured test path, the whole suite.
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
BUILD_DIR=${BUILD_DIR:-build/dev}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Release} \
        -DPython_EXECUTABLE="$PYTHON" >/dev/null
fi
cmake --build "$BUILD_DIR" -j "${JOBS:-4}"
PYTHONPATH="$PWD/$BUILD_DIR/python" "$PYTHON" -m pytest -q "$@"
