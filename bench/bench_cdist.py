"""Throughput of the all-pairs runtime.

1. cdist of N x N words (5-15 letters) for Levenshtein, Jaro-Winkler and
   Indel on 1, 2 and all cores: pairs/s and the speed-up per core.
2. cdist_top_k (k=10) and cdist_above_threshold over M x M words: time, peak
   RSS of a fresh process (the full matrix would take 8 M^2 bytes), and the
   delay until the iterator's first item.
3. Many short queries: cdist of 128 queries x T short words on one core
   against a loop of levenshtein_scores.

Usage: bench_cdist.py [--n 5000] [--m 20000] [--t 125000]
"""
import argparse
import os
import random
import subprocess
import sys
import time

from quendril import _avx2 as q

LETTERS = "abcdefghijklmnopqrstuvwxyz"
REPEATS = 3  # best of: the machine may be shared


def make_words(seed, n, low=5, high=15):
    rng = random.Random(seed)
    return ["".join(rng.choice(LETTERS) for _ in range(rng.randint(low, high))) for _ in range(n)]


def best_time(fn, repeats=REPEATS):
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        fn()
        best = min(best, time.perf_counter() - start)
    return best


def peak_rss_mb():
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def scaling(n):
    queries, targets = make_words(1, n), make_words(2, n)
    cores = sorted({1, 2, os.cpu_count() or 1})
    print(f"cdist {n} x {n} words of 5-15 letters")
    print(f"{'scorer':<14}{'cores':>6}{'pairs/s':>16}{'speed-up':>10}{'per core':>10}")
    for scorer, label in ((0, "levenshtein"), (7, "jaro_winkler"), (8, "indel")):
        base = None
        for cpu in cores:
            t = best_time(lambda: q.cdist(queries, targets, scorer=scorer, cpu_count=cpu))
            rate = n * n / t
            base = base or rate
            print(f"{label:<14}{cpu:>6}{rate:>16,.0f}{rate / base:>9.2f}x{rate / base / cpu:>10.2f}")


def one_large(kind, m, cpu):
    """Runs in a fresh process so that its peak RSS is its own."""
    queries, targets = make_words(3, m), make_words(4, m)
    before = peak_rss_mb()
    start = time.perf_counter()
    first = None
    if kind == "top_k":
        result = q.cdist_top_k(queries, targets, scorer=7, k=10, cpu_count=cpu)
        count = len(result)
    else:
        count = 0
        for _ in q.cdist_above_threshold(queries, targets, scorer=7, threshold=0.93, cpu_count=cpu):
            if first is None:
                first = time.perf_counter() - start
            count += 1
    elapsed = time.perf_counter() - start
    print(f"{elapsed} {peak_rss_mb()} {before} {count} {first if first is not None else float('nan')}")


def large(m):
    cpu = os.cpu_count() or 1
    print(f"\nJaro-Winkler over {m} x {m} words on {cpu} cores (full matrix: {8 * m * m / 2**30:.1f} GiB)")
    print(f"{'form':<24}{'time s':>9}{'pairs/s':>16}{'peak RSS MB':>13}{'inputs MB':>11}{'results':>10}{'first item s':>14}")
    for kind, label in (("top_k", "cdist_top_k k=10"), ("threshold", "cdist_above_threshold .93")):
        out = subprocess.run([sys.executable, __file__, "--one", kind, "--m", str(m)], capture_output=True,
                             text=True, check=True).stdout.split()
        elapsed, rss, before, count, first = float(out[0]), float(out[1]), float(out[2]), int(out[3]), float(out[4])
        print(f"{label:<24}{elapsed:>9.2f}{m * m / elapsed:>16,.0f}{rss:>13.0f}{before:>11.0f}{count:>10}"
              f"{first:>14.3f}")


def short_queries(t):
    queries = make_words(5, 128)
    targets = make_words(6, t)
    loop = best_time(lambda: [q.levenshtein_scores(x, targets) for x in queries])
    all_pairs = best_time(lambda: q.cdist(queries, targets, scorer=0, cpu_count=1))
    pairs = 128 * t
    print(f"\n128 x {t} words of 5-15 letters, Levenshtein, one core")
    print(f"loop of levenshtein_scores {pairs / loop:>16,.0f} pairs/s")
    print(f"cdist                      {pairs / all_pairs:>16,.0f} pairs/s  ({loop / all_pairs:.2f}x)")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--n", type=int, default=5000)
    parser.add_argument("--m", type=int, default=20000)
    parser.add_argument("--t", type=int, default=125000)
    parser.add_argument("--one", choices=["top_k", "threshold"])
    args = parser.parse_args()
    if args.one:
        one_large(args.one, args.m, os.cpu_count() or 1)
        return
    scaling(args.n)
    large(args.m)
    short_queries(args.t)


if __name__ == "__main__":
    main()
