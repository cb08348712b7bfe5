"""Each module on a processor model without AVX2, under user-mode emulation.

One emulated interpreter per module runs every case of no_avx2_cases.py; the
tests below compare its report with the expectations and with the same calls
made natively. A module whose backend needs AVX2 answers the gated calls with
its gate's RuntimeError; a portable module answers them as natively.
"""
import json
import os
import resource
import shutil
import signal
import subprocess
import sys
from pathlib import Path

import pytest

import no_avx2_cases as cases
import surface
from conftest import MODULES, module_name

QEMU = shutil.which("qemu-x86_64")
# Nehalem: x86-64 with SSE4.2 and POPCNT, but neither AVX nor AVX2.
CPU_MODEL = "Nehalem"
SCRIPT = Path(__file__).with_name("no_avx2_cases.py")

pytestmark = [
    pytest.mark.skipif(QEMU is None, reason="qemu-x86_64 is not installed"),
    # An AddressSanitizer process reserves more shadow memory than the
    # emulator can map.
    pytest.mark.skipif("libasan" in os.environ.get("LD_PRELOAD", ""), reason="sanitizer build"),
]


def emulate(module, *args):
    package_root = str(Path(module.__file__).resolve().parent.parent)
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join([package_root] + [p for p in env.get("PYTHONPATH", "").split(os.pathsep) if p])
    return subprocess.run(
        [QEMU, "-cpu", CPU_MODEL, sys.executable, str(SCRIPT), *args],
        env=env, capture_output=True, text=True, timeout=900,
        preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_CORE, (0, 0)))


def gate_error(module):
    message = MODULES[module_name(module)]["gate"]
    return None if message is None else ["error", "RuntimeError", message]


@pytest.fixture(scope="session")
def report(module):
    proc = emulate(module, module_name(module))
    if proc.returncode != 0:
        last = proc.stderr.strip().splitlines()[-3:]
        pytest.fail(f"emulated run ended with {proc.returncode}; last lines: {last}")
    return json.loads(proc.stdout)


def test_import_and_docstring(module, report):
    assert report["doc"] == MODULES[module_name(module)]["doc"]


def test_emulated_processor_has_no_avx2(module, report):
    assert not report["cpuid_avx2"]
    # The module's own load-time probe agrees: its gated entry points refuse.
    gate = gate_error(module)
    if gate is not None:
        assert gate in report["outcomes"].values()
    # The emulator refuses AVX2 instructions outright, so a stray one anywhere
    # in the emulated run would have ended it with SIGILL.
    proc = emulate(module, "avx2-instruction")
    assert proc.returncode == -signal.SIGILL, (proc.returncode, proc.stdout, proc.stderr)


def test_every_registered_function_has_cases():
    covered = {name for c in cases.CASES for name in c.needs}
    assert {row[0] for row in surface.FUNCTIONS} - covered == set()


FUNCTIONS = list(dict.fromkeys(c.function for c in cases.CASES))


@pytest.mark.parametrize("function", FUNCTIONS)
def test_entry_point_without_avx2(module, report, function):
    if not hasattr(module, function):
        pytest.skip(f"{function} is not registered")
    gate = gate_error(module)
    emulated = report["outcomes"]
    checked = 0
    for c in cases.CASES:
        if c.function != function or c.label not in emulated:
            continue
        checked += 1
        got = emulated[c.label]
        kind = c.expect[0]
        if gate is None and kind in ("gate", "either"):
            kind = "same"
        if kind == "gate":
            assert got == gate, c.label
            continue
        native = cases.outcome(module, c)
        if kind == "error":
            _, type_name, message = c.expect
            assert got[:2] == ["error", type_name], (c.label, got)
            if message is not None:
                assert got[2] == message, c.label
            assert got == native, c.label
        elif kind == "same":
            assert got == native, c.label
        else:
            assert got in (native, gate), (c.label, got, native)
    assert checked
