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

# The hash of everything the installed modules are built from. Its stamp in
# the venv lets a later call skip the install (a full rebuild of the
# extension in pip's isolated build environment) while these are unchanged.
build_inputs_hash() {
    find src cmake CMakeLists.txt pyproject.toml -type f ! -path '*/__pycache__/*' -print0 \
        | LC_ALL=C sort -z | xargs -0 sha256sum | sha256sum | cut -d' ' -f1
}

setup() {
    if [ ! -x .venv/bin/python ]; then
        "$(pick_python)" -m venv .venv
    fi
    local stamp=.venv/.quendril-build-inputs hash
    hash=$(build_inputs_hash)
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$hash" ] \
        && .venv/bin/python -c 'import quendril._avx2, quendril._swar' >/dev/null 2>&1; then
        echo "build inputs unchanged: reusing the installed modules" >&2
        return
    fi
    rm -f "$stamp"
    .venv/bin/python -m pip install --quiet --upgrade pip
    .venv/bin/python -m pip install --quiet ".[test]"
    echo "$hash" >"$stamp"
}

# Test-only probe modules (native helpers reached directly by tests) are built
# beside the installed package and found through PYTHONPATH; never installed.
# The build directory persists, so Ninja rebuilds only what changed.
build_probes() {
    if [ ! -f build/probes/build.ninja ]; then
        .venv/bin/cmake -S . -B build/probes -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DPython_EXECUTABLE="$PWD/.venv/bin/python" -DCMAKE_MAKE_PROGRAM="$PWD/.venv/bin/ninja" >/dev/null
    fi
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
           PYTHONPATH="$PWD/build/probes/python" .venv/bin/python -m pytest -q "$@" ;;
    bench) setup; for b in bench/bench_*.py; do .venv/bin/python "$b"; done ;;
    *) echo "usage: $0 demo|test|bench" >&2; exit 2 ;;
esac
