"""Throughput of the pairwise alignment scores, in GCUPS (query length x
target length / seconds / 1e9), per lane width, gap model and input shape.

    PYTHONPATH=build/dev/python python bench/bench_align.py [--quick]

8-bit lanes only take pairs whose score bound, (len(query) + len(target)) x
the largest score magnitude, is at most 127; their rows use short pairs and
unit scores.

Gap models: "linear" and "affine" (gap_extend above gap_open, the prefix-scan
correction) take the striped kernels; "affx" (gap_extend below gap_open)
takes the fixed correction passes of the global affine kernel (and the
lazy-F loop of the local one); "pos" (a positive linear gap) takes the
anti-diagonal kernels. Each figure is the best of several timed rounds, so
that a busy machine disturbs it less.
"""
import argparse
import os
import time

os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")  # idle BLAS threads would spin beside the timings

import numpy as np  # noqa: E402

from quendril import _avx2  # noqa: E402

DNA = b"ACGT"
PROTEIN = b"ACDEFGHIKLMNPQRSTVWY"


def random_text(rng, alphabet, length):
    return bytes(rng.choice(list(alphabet), length).astype(np.uint8))


def mutate(rng, text, alphabet, rate=0.15):
    out = bytearray()
    for c in text:
        r = rng.random()
        if r < rate / 3:
            continue
        out.append(alphabet[rng.integers(len(alphabet))] if r < 2 * rate / 3 else c)
        if r > 1 - rate / 3:
            out.append(alphabet[rng.integers(len(alphabet))])
    return bytes(out)


def gcups(fn, query, target, min_time, rounds=5):
    """Best throughput of several rounds of at least min_time / rounds each;
    calls slower than a round get two rounds of one call."""
    start = time.perf_counter()
    fn(query, target)
    if time.perf_counter() - start > min_time / rounds:
        rounds = 2
    best = 0.0
    for _ in range(rounds):
        calls, start = 0, time.perf_counter()
        while True:
            fn(query, target)
            calls += 1
            elapsed = time.perf_counter() - start
            if elapsed >= min_time / rounds:
                break
        best = max(best, len(query) * len(target) * calls / elapsed / 1e9)
    return best


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quick", action="store_true", help="shorter timings, no 10,000-symbol pairs")
    args = parser.parse_args()
    min_time = 0.05 if args.quick else 0.3
    lengths = [100, 1000] if args.quick else [100, 1000, 10000]
    rng = np.random.default_rng(1)

    gap_models = {
        "linear": dict(match_score=2, mismatch_score=-1, gap_score=-2),
        "affine": dict(match_score=2, mismatch_score=-1, gap_open_score=-5, gap_extend_score=-1),
        "affx": dict(match_score=2, mismatch_score=-1, gap_open_score=-1, gap_extend_score=-3),
        "pos": dict(match_score=2, mismatch_score=-1, gap_score=1),
    }
    functions = [("smith_waterman_score", _avx2.smith_waterman_score)]
    if hasattr(_avx2, "needleman_wunsch_score"):
        functions.append(("needleman_wunsch_score", _avx2.needleman_wunsch_score))

    print(f"{'function':24} {'alphabet':8} {'gaps':6} {'length':>6} {'width':>5} {'GCUPS':>8}")
    for name, fn in functions:
        for alphabet_name, alphabet in (("DNA", DNA), ("protein", PROTEIN)):
            for gaps, scores in gap_models.items():
                # 8-bit lanes: the longest pair whose bound stays within 127.
                query = random_text(rng, alphabet, 60)
                target = mutate(rng, query, alphabet)[:60]
                unit = {k: (1 if v > 0 else -1) for k, v in scores.items()}
                if gaps == "affine":
                    unit["gap_open_score"], unit["gap_extend_score"] = -1, 0
                elif gaps == "affx":
                    unit["gap_open_score"], unit["gap_extend_score"] = 0, -1
                call = lambda q, t, kw=unit: fn(q, t, width=8, **kw)  # noqa: E731
                print(f"{name:24} {alphabet_name:8} {gaps:6} {60:6} {8:5} {gcups(call, query, target, min_time):8.2f}")
                for length in lengths:
                    query = random_text(rng, alphabet, length)
                    target = mutate(rng, query, alphabet)
                    bound = (len(query) + len(target)) * max(abs(v) for v in scores.values())
                    for width in (16, 32, 64):
                        if bound >= 1 << (width - 1):
                            continue  # the pair's score bound needs wider lanes
                        call = lambda q, t, w=width, kw=scores: fn(q, t, width=w, **kw)  # noqa: E731
                        print(f"{name:24} {alphabet_name:8} {gaps:6} {length:6} {width:5} "
                              f"{gcups(call, query, target, min_time):8.2f}")

    # The fixed-length kernels: a 1024-symbol query, non-positive linear gap.
    for alphabet_name, alphabet in (("DNA", DNA), ("protein", PROTEIN)):
        query = random_text(rng, alphabet, 1024)
        target = mutate(rng, query, alphabet)
        for width in (16, 32):
            call = lambda q, t, w=width: _avx2.smith_waterman_score(q, t, gap_score=-2, width=w)  # noqa: E731
            print(f"{'smith_waterman (fixed)':24} {alphabet_name:8} {'linear':6} {1024:6} {width:5} "
                  f"{gcups(call, query, target, min_time):8.2f}")


if __name__ == "__main__":
    main()
