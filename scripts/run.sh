#!/usr/bin/env bash
# Sets up a virtual environment, builds and installs the modules, then runs
# the demonstration (`demo`), the test suite (`test`) or the benchmarks (`bench`).
set -euo pipefail
cd "$(dirname "$0")/.."

pick_python() {
    local candidate
    for candidate in python3.12 "$HOME"/.pyenv/versions/3.12*/bin/python3.12 python3; do
        if "$candidate" -c 'import sys; sys.exit(sys.version_info < (3, 11))' >/dev/null 2>&1; then
            echo "$candidate"
            return
        fi
    done
    echo "no Python 3.11+ interpreter found" >&2
    exit 1
}

setup() {
    if [ ! -x .venv/bin/python ]; then
        "$(pick_python)" -m venv .venv
    fi
    .venv/bin/python -m pip install --quiet --upgrade pip
    .venv/bin/python -m pip install --quiet ".[test]"
}

# Test-only probe modules (native helpers reached directly by tests) are built
# beside the installed package and found through PYTHONPATH; never installed.
build_probes() {
    .venv/bin/cmake -S . -B build/probes -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DPython_EXECUTABLE="$PWD/.venv/bin/python" -DCMAKE_MAKE_PROGRAM="$PWD/.venv/bin/ninja" >/dev/null
    .venv/bin/cmake --build build/probes --target test_probes >/dev/null
}

# The no-AVX2 test runs the module under an emulated processor. CI (root on a
# Debian machine) installs the emulator here; wherever it is missing, that
# test skips, so a failed install never fails the run.
install_emulator() {
    if [ "${CI:-}" = true ] && [ "$(id -u)" = 0 ] && ! command -v qemu-x86_64 >/dev/null 2>&1 \
        && command -v apt-get >/dev/null 2>&1; then
        { timeout 900 apt-get update -qq \
            && DEBIAN_FRONTEND=noninteractive timeout 900 apt-get install -y -qq --no-install-recommends qemu-user
        } >/dev/null 2>&1 </dev/null || true
    fi
}

case "${1:-test}" in
    demo)  setup; .venv/bin/python examples/demo.py ;;
    test)  install_emulator; setup; build_probes; shift || true
           PYTHONPATH="$PWD/build/probes/python" .venv/bin/python -m pytest -q tests "$@" ;;
    bench) setup; for b in bench/bench_*.py; do .venv/bin/python "$b"; done ;;
    *) echo "usage: $0 demo|test|bench" >&2; exit 2 ;;
esac
