"""Throughput of the all-pairs runtime.

1. cdist of N x N words (5-15 letters) for Levenshtein, Jaro-Winkler and
   Indel on 1, 2 and all usable CPUs' threads: pairs/s and the speed-up per
   thread.
2. cdist_top_k (k=10) and cdist_above_threshold over MQ x MT words: time,
   peak RSS of a fresh process (the full matrix would take 8 MQ MT bytes),
   and the delay until the iterator's first item. Memory depends on the
   targets and the workers, time on the pairs: MQ < MT measures the memory of
   MT targets in a fraction of the time.
3. Many short queries: cdist of 128 queries x T short words on 1 thread
   against a loop of levenshtein_scores.

4. --peer: every scorer id side by side with rapidfuzz.process.cdist (when
   installed; skipped with a note otherwise) on --pn x --pn words of 5-15 and
   of 16-64 letters (Hamming: all of one length, 10 and 40), at 1 thread and
   at --threads threads, then cdist_above_threshold and cdist_top_k against
   the peer's cdist with score_cutoff (and its matrix's top k). Interleaved
   rounds, best of --rounds; ratio = peer time / our time.

Thread counts are those the process may run on (its CPU affinity, so
`taskset -c 0-3` means 4), never more; every row names its thread count.

Usage: bench_cdist.py [--n 5000] [--mq 2000] [--mt 100000] [--t 125000]
       bench_cdist.py --peer [--pn 4000] [--threads 4] [--rounds 3] [--ids 0,1,...]
                     [--sets short,long] [--no-forms]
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
from timing import best_times

LETTERS = "abcdefghijklmnopqrstuvwxyz"
REPEATS = 3  # best of: the machine may be shared


def usable_cpus():
    """The CPUs this process may run on (a taskset pin counts, not the machine's cores)."""
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:
        return os.cpu_count() or 1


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
    threads = sorted({1, min(2, usable_cpus()), usable_cpus()})
    print(f"cdist {n} x {n} words of 5-15 letters ({usable_cpus()} usable CPUs)")
    print(f"{'scorer':<14}{'threads':>8}{'pairs/s':>16}{'speed-up':>10}{'per thread':>11}{'pairs/CPU-s':>16}")
    for scorer, label in ((0, "levenshtein"), (7, "jaro_winkler"), (8, "indel")):
        base = None
        for cpu in threads:
            t, cpu_time = best_time(lambda: q.cdist(queries, targets, scorer=scorer, cpu_count=cpu))
            rate = n * n / t
            base = base or rate
            print(f"{label:<14}{cpu:>8}{rate:>16,.0f}{rate / base:>9.2f}x{rate / base / cpu:>11.2f}"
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
    cpu = usable_cpus()
    print(f"\n{mq} x {mt} words, {cpu} threads (full matrix: {8 * mq * mt / 2**30:.1f} GiB)")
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
    print(f"\n128 x {t} words of 5-15 letters, Levenshtein, 1 thread (pairs per CPU-second)")
    print(f"loop of levenshtein_scores {pairs / loop:>16,.0f} pairs/s")
    print(f"cdist                      {pairs / all_pairs:>16,.0f} pairs/s  ({loop / all_pairs:.2f}x)")


PEER_SCORERS = {0: ("Levenshtein", "distance"), 1: ("Levenshtein", "normalized_similarity"),
                2: ("OSA", "distance"), 3: ("OSA", "normalized_similarity"),
                4: ("Hamming", "distance"), 5: ("Hamming", "normalized_similarity"),
                6: ("Jaro", "similarity"), 7: ("JaroWinkler", "similarity"),
                8: ("Indel", "distance"), 9: ("Indel", "normalized_similarity"),
                10: ("DamerauLevenshtein", "distance"), 11: ("DamerauLevenshtein", "normalized_similarity")}
DISTANCE_IDS = {0, 2, 4, 8, 10}


def peer_comparison(n, max_threads, rounds, ids, sets, forms):
    try:
        import numpy as np
        from rapidfuzz import distance as rf_distance
        from rapidfuzz import process as rf_process
    except ImportError:
        print("\nrapidfuzz is not installed here: peer comparison skipped")
        return
    threads = sorted({1, min(max_threads, usable_cpus())})
    print(f"\ncdist {n} x {n} side by side with rapidfuzz.process.cdist ({usable_cpus()} usable CPUs);"
          f" ratio = peer time / our time")
    print(f"{'scorer':<28}{'words':>7}{'threads':>8}{'ours s':>9}{'peer s':>9}{'ratio':>8}")
    for low, high in [((5, 15), (16, 64))[i] for i in sets]:
        for scorer in ids:
            if scorer in (4, 5):
                size = 10 if high == 15 else 40
                queries, targets = make_words(7, n, size, size), make_words(8, n, size, size)
            else:
                queries, targets = make_words(7, n, low, high), make_words(8, n, low, high)
            metric, kind = PEER_SCORERS[scorer]
            peer_scorer = getattr(getattr(rf_distance, metric), kind)
            dtype = np.int64 if scorer in DISTANCE_IDS else np.float64
            for t in threads:
                ours, peer = best_times([
                    lambda: q.cdist(queries, targets, scorer=scorer, cpu_count=t),
                    lambda: rf_process.cdist(queries, targets, scorer=peer_scorer, workers=t, dtype=dtype),
                ], rounds)
                print(f"{metric + '.' + kind:<28}{f'{low}-{high}':>7}{t:>8}{ours:>9.3f}{peer:>9.3f}"
                      f"{peer / ours:>8.2f}")
    if not forms:
        return
    queries, targets = make_words(7, n), make_words(8, n)
    k = 10
    print(f"\ncdist_above_threshold / cdist_top_k (k={k}) on {n} x {n} words of 5-15 letters;"
          " peer: cdist with score_cutoff (top k: and a partition of its matrix)")
    print(f"{'form':<44}{'threads':>8}{'ours s':>9}{'peer s':>9}{'ratio':>8}")
    for scorer, threshold in ((7, 0.8), (9, 0.8), (6, 0.8), (1, 0.8)):
        metric, kind = PEER_SCORERS[scorer]
        peer_scorer = getattr(getattr(rf_distance, metric), kind)

        def peer_top_k(t):
            m = rf_process.cdist(queries, targets, scorer=peer_scorer, workers=t, dtype=np.float64)
            return np.argpartition(m.ravel(), -k)[-k:]

        for t in threads:
            ours, peer = best_times([
                lambda: list(q.cdist_above_threshold(queries, targets, scorer=scorer, threshold=threshold,
                                                     cpu_count=t)),
                lambda: rf_process.cdist(queries, targets, scorer=peer_scorer, workers=t, dtype=np.float64,
                                         score_cutoff=threshold),
            ], rounds)
            print(f"{metric + ' above_threshold ' + str(threshold):<44}{t:>8}{ours:>9.3f}{peer:>9.3f}"
                  f"{peer / ours:>8.2f}")
            ours, peer = best_times([
                lambda: q.cdist_top_k(queries, targets, scorer=scorer, k=k, cpu_count=t),
                lambda: peer_top_k(t),
            ], rounds)
            print(f"{metric + ' top_k':<44}{t:>8}{ours:>9.3f}{peer:>9.3f}{peer / ours:>8.2f}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--n", type=int, default=5000)
    parser.add_argument("--mq", type=int, default=2000)
    parser.add_argument("--mt", type=int, default=100000)
    parser.add_argument("--t", type=int, default=125000)
    parser.add_argument("--one", choices=["top_k", "threshold"])
    parser.add_argument("--scorer", type=int, default=7)
    parser.add_argument("--peer", action="store_true")
    parser.add_argument("--pn", type=int, default=4000)
    parser.add_argument("--threads", type=int, default=4)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--ids", default=",".join(map(str, range(12))))
    parser.add_argument("--sets", default="short,long", help="word sets: short (5-15), long (16-64)")
    parser.add_argument("--no-forms", action="store_true", help="skip the threshold and top-k forms")
    args = parser.parse_args()
    if args.peer:
        sets = [("short", "long").index(x) for x in args.sets.split(",")]
        peer_comparison(args.pn, args.threads, args.rounds, [int(i) for i in args.ids.split(",")], sets,
                        not args.no_forms)
        return
    if args.one:
        one_large(args.one, args.scorer, args.mq, args.mt, usable_cpus())
        return
    scaling(args.n)
    large(args.mq, args.mt)
    short_queries(args.t)


if __name__ == "__main__":
    main()
