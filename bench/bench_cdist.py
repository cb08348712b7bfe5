"""Throughput of the all-pairs runtime.

1. cdist of N x N words (5-15 letters) for Levenshtein, Jaro-Winkler and
   Indel on 1, 2 and all cores: pairs/s and the speed-up per core.
2. cdist_top_k (k=10) and cdist_above_threshold over MQ x MT words: time,
   peak RSS of a fresh process (the full matrix would take 8 MQ MT bytes),
   and the delay until the iterator's first item. Memory depends on the
   targets and the workers, time on the pairs: MQ < MT measures the memory of
   MT targets in a fraction of the time.
3. Many short queries: cdist of 128 queries x T short words on one core
   against a loop of levenshtein_scores.

Usage: bench_cdist.py [--n 5000] [--mq 2000] [--mt 100000] [--t 125000]
"""
import argparse
import os

# numpy's BLAS threads would spin inside this process and blur its CPU time.
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")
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
    """Best wall time and the CPU time of that run (all threads)."""
    best = (float("inf"), float("inf"))
    for _ in range(repeats):
        start, cpu = time.perf_counter(), time.process_time()
        fn()
        best = min(best, (time.perf_counter() - start, time.process_time() - cpu))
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
    print(f"{'scorer':<14}{'cores':>6}{'pairs/s':>16}{'speed-up':>10}{'per core':>10}{'pairs/CPU-s':>16}")
    for scorer, label in ((0, "levenshtein"), (7, "jaro_winkler"), (8, "indel")):
        base = None
        for cpu in cores:
            t, cpu_time = best_time(lambda: q.cdist(queries, targets, scorer=scorer, cpu_count=cpu))
            rate = n * n / t
            base = base or rate
            print(f"{label:<14}{cpu:>6}{rate:>16,.0f}{rate / base:>9.2f}x{rate / base / cpu:>10.2f}"
                  f"{n * n / cpu_time:>16,.0f}")


THRESHOLDS = {7: 0.93, 1: 0.8}


def one_large(kind, scorer, mq, mt, cpu):
    """Runs in a fresh process so that its peak RSS is its own."""
    queries, targets = make_words(3, mq), make_words(4, mt)
    before = peak_rss_mb()
    start, cpu_start = time.perf_counter(), time.process_time()
    first = None
    if kind == "top_k":
        result = q.cdist_top_k(queries, targets, scorer=scorer, k=10, cpu_count=cpu)
        count = len(result)
    else:
        count = 0
        for _ in q.cdist_above_threshold(queries, targets, scorer=scorer, threshold=THRESHOLDS[scorer], cpu_count=cpu):
            if first is None:
                first = time.perf_counter() - start
            count += 1
    elapsed, cpu_time = time.perf_counter() - start, time.process_time() - cpu_start
    print(f"{elapsed} {peak_rss_mb()} {before} {count} {first if first is not None else float('nan')} {cpu_time}")


def large(mq, mt):
    cpu = os.cpu_count() or 1
    print(f"\n{mq} x {mt} words on {cpu} cores (full matrix: {8 * mq * mt / 2**30:.1f} GiB)")
    print(f"{'form':<38}{'time s':>8}{'pairs/s':>15}{'pairs/CPU-s':>14}{'peak RSS MB':>13}{'inputs MB':>11}"
          f"{'results':>9}{'first item s':>14}")
    runs = [(scorer, kind) for scorer in (7, 1) for kind in ("top_k", "threshold")]
    for scorer, kind in runs:
        name = "jaro_winkler" if scorer == 7 else "levenshtein_norm"
        label = f"{name} " + ("cdist_top_k k=10" if kind == "top_k" else f"above_threshold {THRESHOLDS[scorer]}")
        out = subprocess.run([sys.executable, __file__, "--one", kind, "--scorer", str(scorer), "--mq", str(mq),
                              "--mt", str(mt)], capture_output=True, text=True, check=True).stdout.split()
        elapsed, rss, before, count, first, cpu_time = (float(out[0]), float(out[1]), float(out[2]), int(out[3]),
                                                         float(out[4]), float(out[5]))
        print(f"{label:<38}{elapsed:>8.2f}{mq * mt / elapsed:>15,.0f}{mq * mt / cpu_time:>14,.0f}{rss:>13.0f}"
              f"{before:>11.0f}{count:>9}{first:>14.3f}")


def short_queries(t):
    queries = make_words(5, 128)
    targets = make_words(6, t)
    loop = best_time(lambda: [q.levenshtein_scores(x, targets) for x in queries])[1]
    all_pairs = best_time(lambda: q.cdist(queries, targets, scorer=0, cpu_count=1))[1]
    pairs = 128 * t
    print(f"\n128 x {t} words of 5-15 letters, Levenshtein, one core (pairs per CPU-second)")
    print(f"loop of levenshtein_scores {pairs / loop:>16,.0f} pairs/s")
    print(f"cdist                      {pairs / all_pairs:>16,.0f} pairs/s  ({loop / all_pairs:.2f}x)")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--n", type=int, default=5000)
    parser.add_argument("--mq", type=int, default=2000)
    parser.add_argument("--mt", type=int, default=100000)
    parser.add_argument("--t", type=int, default=125000)
    parser.add_argument("--one", choices=["top_k", "threshold"])
    parser.add_argument("--scorer", type=int, default=7)
    args = parser.parse_args()
    if args.one:
        one_large(args.one, args.scorer, args.mq, args.mt, os.cpu_count() or 1)
        return
    scaling(args.n)
    large(args.mq, args.mt)
    short_queries(args.t)


if __name__ == "__main__":
    main()
