"""Per-call cost of the prepared objects against their one-shot functions,
for a 100-symbol query against one target or a batch of targets:
nanoseconds per call, and the saving per call.

    PYTHONPATH=build/dev/python python bench/bench_prepared.py [--quick]

A one-shot call converts both inputs, maps them onto one alphabet, chooses
the lane width and builds the profile and work vectors before it scores; a
prepared call only scores (and allocates nothing but its result). The
one-shot batch functions may take faster roads across targets than the
prepared striped loops, so a batch row can show a negative saving.
Each figure is the best of several timed rounds.
"""
import argparse
import os
import time

os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")

import numpy as np  # noqa: E402

from quendril import _avx2  # noqa: E402

DNA = b"ACGT"
PROTEIN = b"ACDEFGHIKLMNPQRSTVWY"


def random_text(rng, alphabet, length):
    return bytes(rng.choice(list(alphabet), length).astype(np.uint8))


def ns_per_call(fn, min_time, rounds=5):
    best = float("inf")
    for _ in range(rounds):
        calls, start = 0, time.perf_counter()
        while True:
            for _ in range(20):
                fn()
            calls += 20
            elapsed = time.perf_counter() - start
            if elapsed >= min_time / rounds:
                break
        best = min(best, elapsed / calls * 1e9)
    return best


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quick", action="store_true", help="shorter timings")
    args = parser.parse_args()
    min_time = 0.1 if args.quick else 0.5
    rng = np.random.default_rng(7)

    linear = dict(match_score=2, mismatch_score=-1, gap_score=-2)
    affine = dict(match_score=2, mismatch_score=-1, gap_open_score=-5, gap_extend_score=-1)
    rows = []
    for label, alphabet, target_length in [("dna", DNA, 100), ("protein", PROTEIN, 100), ("protein", PROTEIN, 20),
                                           ("protein", PROTEIN, 1000)]:
        query = random_text(rng, alphabet, 100)
        target = random_text(rng, alphabet, target_length)
        shape = f"{label} 100x{target_length}"

        p = _avx2._prepare_smith_waterman_farrar_score(query, target, **linear)
        rows.append((f"sw linear, {shape}", lambda q=query, t=target: _avx2.smith_waterman_score(q, t, **linear),
                     lambda p=p: _avx2._smith_waterman_farrar_score_prepared(p)))
        p = _avx2._prepare_smith_waterman_affine_score(query, target, **affine)
        rows.append((f"sw affine, {shape}", lambda q=query, t=target: _avx2.smith_waterman_score(q, t, **affine),
                     lambda p=p: _avx2._smith_waterman_affine_score_prepared(p)))
        p = _avx2._prepare_needleman_wunsch_affine_score(query, target, **affine)
        rows.append((f"nw affine, {shape}", lambda q=query, t=target: _avx2.needleman_wunsch_score(q, t, **affine),
                     lambda p=p: _avx2._needleman_wunsch_affine_score_prepared(p)))

    # Batches: one 100-symbol query against many targets per call.
    batch = getattr(_avx2, "_prepare_smith_waterman_scores", None) is not None
    for label, alphabet, count, target_length in ([("dna", DNA, 100, 100), ("protein", PROTEIN, 100, 100),
                                                   ("protein", PROTEIN, 1000, 20), ("protein", PROTEIN, 10, 1000)]
                                                  if batch else []):
        query = random_text(rng, alphabet, 100)
        targets = [random_text(rng, alphabet, target_length) for _ in range(count)]
        shape = f"{label} 100x{count}x{target_length}"
        for name, build, scorer, twin, gaps in [
            ("sw linear batch", "_prepare_smith_waterman_scores", "_smith_waterman_scores_prepared",
             "smith_waterman_scores", linear),
            ("nw linear batch", "_prepare_needleman_wunsch_scores", "_needleman_wunsch_scores_prepared",
             "needleman_wunsch_scores", linear),
            ("sw affine batch", "_prepare_smith_waterman_affine_scores", "_smith_waterman_affine_scores_prepared",
             "smith_waterman_scores", affine),
            ("nw affine batch", "_prepare_needleman_wunsch_affine_scores",
             "_needleman_wunsch_affine_scores_prepared", "needleman_wunsch_scores", affine),
        ]:
            p = getattr(_avx2, build)(query, targets, **gaps)
            rows.append((f"{name}, {shape}",
                         lambda q=query, ts=targets, f=getattr(_avx2, twin), g=gaps: f(q, ts, **g),
                         lambda p=p, f=getattr(_avx2, scorer): f(p)))

    for query_length in (100, 40):
        query = random_text(rng, PROTEIN, query_length)
        target = random_text(rng, PROTEIN, 100)
        p = _avx2._prepare_levenshtein_score(query)
        rows.append((f"levenshtein, {query_length}x100", lambda q=query, t=target: _avx2.levenshtein_score(q, t),
                     lambda p=p, t=target: _avx2._levenshtein_score_prepared(p, t)))

    print(f"{'call':42s} {'one-shot ns':>12s} {'prepared ns':>12s} {'saved ns':>10s} {'saved':>7s}")
    for name, one_shot, prepared in rows:
        assert np.array_equal(one_shot(), prepared()), name
        a = ns_per_call(one_shot, min_time)
        b = ns_per_call(prepared, min_time)
        print(f"{name:42s} {a:12.0f} {b:12.0f} {a - b:10.0f} {100 * (a - b) / a:6.1f}%")


if __name__ == "__main__":
    main()
