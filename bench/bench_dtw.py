"""Throughput of dynamic time warping: cells per second of the DP matrix.

Run against a build, e.g.
    PYTHONPATH=build/dev/python python bench/bench_dtw.py
"""
import argparse
import time

import numpy as np

from quendril import _avx2 as backend


def best_time(fn, repeat):
    best = float("inf")
    for _ in range(repeat):
        start = time.perf_counter()
        fn()
        best = min(best, time.perf_counter() - start)
    return best


def band_cells(n, m, radius):
    """Cells of an n x m matrix within |i - j| <= radius."""
    i = np.arange(1, n + 1)[:, None]
    j = np.arange(1, m + 1)[None, :]
    return int((np.abs(i - j) <= radius).sum())


def series(rng, dtype, length):
    if dtype == np.int16:
        return rng.integers(-1000, 1000, length, dtype=np.int16)
    return rng.standard_normal(length).astype(dtype)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--length", type=int, default=1000)
    parser.add_argument("--targets", type=int, default=1000)
    parser.add_argument("--repeat", type=int, default=5)
    args = parser.parse_args()
    rng = np.random.default_rng(0)
    n = args.length
    print(f"{'scenario':44} {'dtype':8} {'seconds':>10} {'Mcells/s':>10}")
    for dtype in (np.float32, np.float64, np.int16):
        q, t = series(rng, dtype, n), series(rng, dtype, n)
        for label, window in ((f"dtw {n}x{n}, no window", None), (f"dtw {n}x{n}, window 0.1", 0.1)):
            radius = n if window is None else int(np.ceil(n * window))
            cells = band_cells(n, n, radius)
            secs = best_time(lambda: backend.dtw(q, t, window=window), args.repeat)
            print(f"{label:44} {np.dtype(dtype).name:8} {secs:10.4f} {cells / secs / 1e6:10.1f}")
        targets = [series(rng, dtype, n) for _ in range(args.targets)]
        cells = n * n * args.targets
        secs = best_time(lambda: backend.dtw_distances(q, targets), max(1, args.repeat // 5))
        label = f"dtw_distances 1 x {args.targets} ({n}x{n})"
        print(f"{label:44} {np.dtype(dtype).name:8} {secs:10.4f} {cells / secs / 1e6:10.1f}"
              f"   {args.targets / secs:8.1f} pairs/s")


if __name__ == "__main__":
    main()
