"""Builds the C harness of the four-lane kernels (tests/native) with the
system compiler and wraps it with ctypes, for kernels that no Python entry
reaches with every argument (per-lane cutoffs, the Indel kernel)."""
import ctypes
import os
import shutil
import subprocess
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
SOURCES = [ROOT / "tests" / "native" / "batch_harness.cpp", ROOT / "src" / "batch" / "batch_scalar.cpp",
           *sorted((ROOT / "src" / "batch").glob("*_avx2.cpp"))]

u64 = ctypes.c_uint64
i64 = ctypes.c_int64
p_u8 = ctypes.c_char_p


def build(directory):
    """Returns the loaded harness, or a reason string when it cannot be built."""
    compiler = os.environ.get("CXX") or shutil.which("c++") or shutil.which("g++")
    if compiler is None:
        return "no C++ compiler"
    if not all(path.exists() for path in SOURCES):
        return "kernel sources not available"
    target = Path(directory) / "batch_harness.so"
    cmd = [compiler, "-std=c++20", "-O2", "-Wall", "-Wextra", "-mavx2", "-mbmi2", "-mpopcnt", "-shared", "-fPIC",
           f"-I{ROOT / 'src'}", *map(str, SOURCES), "-o", str(target)]
    proc = subprocess.run(cmd, capture_output=True, text=True)
    if proc.returncode != 0:
        raise RuntimeError(proc.stderr)
    return Kernels(ctypes.CDLL(str(target)))


class Kernels:
    def __init__(self, lib):
        self.lib = lib
        int_args = [p_u8, u64, ctypes.c_void_p, ctypes.c_void_p, u64]
        lib.harness_levenshtein.argtypes = int_args + [ctypes.c_void_p, ctypes.c_void_p]
        lib.harness_osa.argtypes = int_args + [ctypes.c_void_p, ctypes.c_void_p]
        lib.harness_indel.argtypes = int_args + [ctypes.c_void_p]
        lib.harness_jaro.argtypes = int_args + [u64, ctypes.c_void_p]
        for fn in (lib.harness_levenshtein, lib.harness_osa, lib.harness_indel, lib.harness_jaro):
            fn.restype = None

    @staticmethod
    def _targets(targets):
        n = len(targets)
        keep = [bytes(t) for t in targets]
        ptrs = (p_u8 * max(n, 1))(*keep)
        lens = (u64 * max(n, 1))(*[len(t) for t in keep])
        return keep, ptrs, lens, n

    def _int_kernel(self, fn, query, targets, cutoffs):
        keep, ptrs, lens, n = self._targets(targets)
        out = (i64 * (n + 4))(*([-7] * (n + 4)))
        cut = None if cutoffs is None else (i64 * max(n, 1))(*cutoffs)
        fn(bytes(query), len(query), ptrs, lens, n, cut, out)
        return list(out)[:n], list(out)[n:]

    def levenshtein(self, query, targets, cutoffs=None):
        """Distances, and the guard cells after them (must stay untouched)."""
        return self._int_kernel(self.lib.harness_levenshtein, query, targets, cutoffs)

    def osa(self, query, targets, limits=None):
        return self._int_kernel(self.lib.harness_osa, query, targets, limits)

    def indel(self, query, targets):
        keep, ptrs, lens, n = self._targets(targets)
        out = (i64 * (n + 4))(*([-7] * (n + 4)))
        self.lib.harness_indel(bytes(query), len(query), ptrs, lens, n, out)
        return list(out)[:n], list(out)[n:]

    def jaro(self, query, targets, longest=None):
        keep, ptrs, lens, n = self._targets(targets)
        if longest is None:
            longest = max((len(t) for t in keep), default=0)
        out = (ctypes.c_double * (n + 4))(*([-7.0] * (n + 4)))
        self.lib.harness_jaro(bytes(query), len(query), ptrs, lens, n, longest, out)
        return list(out)[:n], list(out)[n:]
