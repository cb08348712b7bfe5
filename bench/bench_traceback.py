"""Throughput of alignments with traceback, in alignments per second, for
1,000 x 1,000 pairs (and GCUPS beside it).

    PYTHONPATH=build/dev/python python bench/bench_traceback.py [--quick]

Scenarios: "similar" is a target mutated from the query (15% edits), so the
affine band holds the optimum ("banded"); "shifted" is the query rotated by
300 symbols, whose optimum lies far off the diagonal, so the affine band
misses and the full matrix is filled ("full"). Linear local requests with
a gap of 0 or less take the score-first striped traceback; global linear
requests and positive gaps the full-matrix engine. Each figure is the best of
several timed rounds.
"""
import argparse
import os
import time

os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")

import numpy as np  # noqa: E402

from quendril import _avx2  # noqa: E402

DNA = b"ACGT"


def random_text(rng, length):
    return bytes(rng.choice(list(DNA), length).astype(np.uint8))


def mutate(rng, text, rate=0.15):
    out = bytearray()
    for c in text:
        r = rng.random()
        if r < rate / 3:
            continue
        out.append(DNA[rng.integers(4)] if r < 2 * rate / 3 else c)
        if r > 1 - rate / 3:
            out.append(DNA[rng.integers(4)])
    return bytes(out[:len(text)])


def rate(fn, query, target, min_time, rounds=5):
    best = 0.0
    for _ in range(rounds):
        calls, start = 0, time.perf_counter()
        while True:
            fn(query, target)
            calls += 1
            elapsed = time.perf_counter() - start
            if elapsed >= min_time / rounds:
                break
        best = max(best, calls / elapsed)
    return best


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--length", type=int, default=1000)
    args = parser.parse_args()
    min_time = 0.1 if args.quick else 0.5
    rng = np.random.default_rng(3)
    n = args.length
    query = random_text(rng, n)
    pairs = {"similar": (query, mutate(rng, query)), "shifted": (query, query[n * 3 // 10:] + query[:n * 3 // 10])}
    models = {
        "linear": dict(match_score=2, mismatch_score=-1, gap_score=-2),
        "pos": dict(match_score=2, mismatch_score=-1, gap_score=1),
        "affine": dict(match_score=2, mismatch_score=-1, gap_open_score=-5, gap_extend_score=-1),
    }
    functions = ["smith_waterman_path_info", "smith_waterman_cigar", "smith_waterman_path",
                 "needleman_wunsch_path_info", "needleman_wunsch_cigar", "needleman_wunsch_path"]
    print(f"{'function':30} {'gaps':7} {'pair':10} {'aln/s':>10} {'GCUPS':>7}")
    for name in functions:
        fn = getattr(_avx2, name)
        for model, scores in models.items():
            for label, (q, t) in pairs.items():
                call = lambda a, b: fn(a, b, **scores)  # noqa: E731
                try:
                    call(q, t)
                except NotImplementedError:
                    continue
                per_second = rate(call, q, t, min_time)
                print(f"{name:30} {model:7} {label:10} {per_second:10.1f} {per_second * len(q) * len(t) / 1e9:7.3f}")


if __name__ == "__main__":
    main()
