"""Throughput of the alignment batches against a loop of pair calls, in GCUPS
(query length x total target length / seconds / 1e9).

    PYTHONPATH=build/dev/python python bench/bench_align_batch.py [--quick]

Scenarios: one protein-like query (20 symbols) against many random targets
(and against near copies of itself, whose local scores pass 127),
affine gaps -11/-1 and a linear gap of -2, match 2, mismatch -1; bytes and
str inputs. "loop" calls the pair function once per target; "batch" is one
call of the batch function (smith_waterman_scores, needleman_wunsch_scores,
smith_waterman_top_k with k=10); "ratio" is batch / loop. Each figure is the
best of several rounds, loop and batch taking turns, so that a busy machine
disturbs them less and alike.

With the automatic width the batches choose their own lanes: local scores
start on 8-bit lanes, across 32 targets per vector on unsigned lanes with a
bias (exact below 255 - bias; up to 4,000 query symbols with match/mismatch
scores, 1,500 with a matrix), where a group goes on as two groups of 16 on
16-bit lanes from the column where it could reach that, or striped (fewer
targets, longer queries) on lanes holding H - 128, where each target goes on
at its own width from the column that may pass 255; global scores run
across 16 or 8 targets per vector where the query and the gap model favour
it, striped otherwise.

With --shapes it prints instead the grid of batch / loop time ratios: DNA
queries of 100 to 1,000 bases against targets of 50 to 1,000 (match 2,
mismatch -1, linear gap -1 and affine -3/-1), and protein with a BLOSUM62
substitution matrix (the `*_scores_matrix` batches against a loop of the
`*_score_matrix` pairs, linear -4 and affine -11/-1).
"""
import argparse
import os
import time

os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")  # idle BLAS threads would spin beside the timings

import numpy as np  # noqa: E402

from quendril import _avx2  # noqa: E402
from timing import best_times  # noqa: E402

PROTEIN = b"ACDEFGHIKLMNPQRSTVWY"

GAPS = {
    "affine -11/-1": dict(match_score=2, mismatch_score=-1, gap_open_score=-11, gap_extend_score=-1),
    "linear -2": dict(match_score=2, mismatch_score=-1, gap_score=-2),
}


def random_text(rng, length):
    return bytes(rng.choice(list(PROTEIN), length).astype(np.uint8))


def near_copy(rng, text, rate=0.1):
    """`text` with about `rate` of its symbols substituted, deleted or
    followed by an insertion: a target that scores far above 127."""
    out = bytearray()
    for c in text:
        r = rng.random()
        if r < rate / 3:
            continue
        out.append(PROTEIN[rng.integers(len(PROTEIN))] if r < 2 * rate / 3 else c)
        if r > 1 - rate / 3:
            out.append(PROTEIN[rng.integers(len(PROTEIN))])
    return bytes(out)




DNA = b"ACGT"
AMINO = "ARNDCQEGHILKMFPSTWYV"
BLOSUM62 = """
 4 -1 -2 -2  0 -1 -1  0 -2 -1 -1 -1 -1 -2 -1  1  0 -3 -2  0
-1  5  0 -2 -3  1  0 -2  0 -3 -2  2 -1 -3 -2 -1 -1 -3 -2 -3
-2  0  6  1 -3  0  0  0  1 -3 -3  0 -2 -3 -2  1  0 -4 -2 -3
-2 -2  1  6 -3  0  2 -1 -1 -3 -4 -1 -3 -3 -1  0 -1 -4 -3 -3
 0 -3 -3 -3  9 -3 -4 -3 -3 -1 -1 -3 -1 -2 -3 -1 -1 -2 -2 -1
-1  1  0  0 -3  5  2 -2  0 -3 -2  1  0 -3 -1  0 -1 -2 -1 -2
-1  0  0  2 -4  2  5 -2  0 -3 -3  1 -2 -3 -1  0 -1 -3 -2 -2
 0 -2  0 -1 -3 -2 -2  6 -2 -4 -4 -2 -3 -3 -2  0 -2 -2 -3 -3
-2  0  1 -1 -3  0  0 -2  8 -3 -3 -1 -2 -1 -2 -1 -2 -2  2 -3
-1 -3 -3 -3 -1 -3 -3 -4 -3  4  2 -3  1  0 -3 -2 -1 -3 -1  3
-1 -2 -3 -4 -1 -2 -3 -4 -3  2  4 -2  2  0 -3 -2 -1 -2 -1  1
-1  2  0 -1 -3  1  1 -2 -1 -3 -2  5 -1 -3 -1  0 -1 -3 -2 -2
-1 -1 -2 -3 -1  0 -2 -3 -2  1  2 -1  5  0 -2 -1 -1 -1 -1  1
-2 -3 -3 -3 -2 -3 -3 -3 -1  0  0 -3  0  6 -4 -2 -2  1  3 -1
-1 -2 -2 -1 -3 -1 -1 -2 -2 -3 -3 -1 -2 -4  7 -1 -1 -4 -3 -2
 1 -1  1  0 -1  0  0  0 -1 -2 -2  0 -1 -2 -1  4  1 -3 -2 -2
 0 -1  0 -1 -1 -1 -1 -2 -2 -1 -1 -1 -1 -2 -1  1  5 -2 -2  0
-3 -3 -4 -4 -2 -2 -3 -2 -2 -3 -2 -3 -1  1 -4 -3 -2 11  2 -3
-2 -2 -2 -3 -2 -1 -2 -3  2 -1 -1 -2 -1  3 -3 -2 -2  2  7 -1
 0 -3 -3 -3 -1 -2 -2 -3 -3  3  1 -2  1 -1 -2 -2  0 -3 -1  4
"""
# BLOSUM62 over AMINO, row = query residue, as the stride-20 signed bytes of
# the matrix functions.
BLOSUM62_BYTES = np.array(BLOSUM62.split(), dtype=np.int8).tobytes()


def shapes(args):
    """Batch / loop time ratios over the query lengths and gap models."""
    rounds = 2 if args.quick else 4
    count = 250 if args.quick else 1000
    rng = np.random.default_rng(3)
    lengths = [100, 200, 400, 600, 1000]
    print(f"{count} targets of 50-1000 symbols; ratio = loop time / batch time")
    print(f"{'input':8} {'query':>5} {'gaps':7} {'function':24} {'loop ms':>8} {'batch ms':>8} {'ratio':>6}")
    dna_gaps = {"-1": dict(gap_score=-1), "-3/-1": dict(gap_open_score=-3, gap_extend_score=-1)}
    for length in lengths:
        query = bytes(rng.choice(list(DNA), length).astype(np.uint8))
        targets = [bytes(rng.choice(list(DNA), int(n)).astype(np.uint8)) for n in rng.integers(50, 1001, count)]
        for gap_label, kw in dna_gaps.items():
            kw = dict(match_score=2, mismatch_score=-1, **kw)
            for name, pair, batch in (("smith_waterman_scores", _avx2.smith_waterman_score,
                                       _avx2.smith_waterman_scores),
                                      ("needleman_wunsch_scores", _avx2.needleman_wunsch_score,
                                       _avx2.needleman_wunsch_scores)):
                loop_time, batch_time = best_times(
                    [lambda: [pair(query, t, **kw) for t in targets], lambda: batch(query, targets, **kw)], rounds)
                print(f"{'DNA':8} {length:5} {gap_label:7} {name:24} {loop_time * 1e3:8.2f} {batch_time * 1e3:8.2f} "
                      f"{loop_time / batch_time:5.2f}x", flush=True)
    protein_gaps = {"-4": (-4,), "-11/-1": (-11, -1)}
    for length in lengths:
        query = rng.integers(0, 20, length).astype(np.uint8).tobytes()
        targets = [rng.integers(0, 20, int(n)).astype(np.uint8).tobytes() for n in rng.integers(50, 1001, count)]
        for gap_label, gaps in protein_gaps.items():
            kind = "_affine" if len(gaps) == 2 else ""
            for prefix in ("smith_waterman", "needleman_wunsch"):
                pair = getattr(_avx2, f"{prefix}{kind}_score_matrix")
                batch = getattr(_avx2, f"{prefix}{kind}_scores_matrix")
                loop_time, batch_time = best_times(
                    [lambda: [pair(query, t, BLOSUM62_BYTES, 20, *gaps) for t in targets],
                     lambda: batch(query, targets, BLOSUM62_BYTES, 20, *gaps)], rounds)
                print(f"{'BLOSUM62':8} {length:5} {gap_label:7} {prefix + kind + '_scores_matrix':24} "
                      f"{loop_time * 1e3:8.2f} {batch_time * 1e3:8.2f} {loop_time / batch_time:5.2f}x", flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quick", action="store_true", help="fewer targets and rounds")
    parser.add_argument("--shapes", action="store_true", help="the batch / loop grid over query lengths")
    args = parser.parse_args()
    if args.shapes:
        shapes(args)
        return
    rounds = 2 if args.quick else 5
    scale = 4 if args.quick else 1
    rng = np.random.default_rng(1)
    scenarios = [
        ("2000 x 200-400 vs 300", random_text(rng, 300),
         [random_text(rng, int(n)) for n in rng.integers(200, 401, 2000 // scale)]),
        ("1000 x 100-1000 vs 300", random_text(rng, 300),
         [random_text(rng, int(n)) for n in rng.integers(100, 1001, 1000 // scale)]),
    ]
    query = random_text(rng, 300)
    scenarios.append(("2000 near copies vs 300", query, [near_copy(rng, query) for _ in range(2000 // scale)]))
    functions = [
        ("smith_waterman_scores", _avx2.smith_waterman_score, lambda q, ts, kw: _avx2.smith_waterman_scores(q, ts, **kw)),
        ("needleman_wunsch_scores", _avx2.needleman_wunsch_score,
         lambda q, ts, kw: _avx2.needleman_wunsch_scores(q, ts, **kw)),
        ("smith_waterman_top_k", _avx2.smith_waterman_score,
         lambda q, ts, kw: _avx2.smith_waterman_top_k(q, ts, k=10, **kw)),
    ]
    print(f"{'scenario':24} {'kind':5} {'gaps':14} {'function':24} {'loop':>7} {'batch':>7} {'ratio':>6}")
    for label, query, targets in scenarios:
        cells = len(query) * sum(map(len, targets))
        for kind in ("bytes", "str"):
            q = query if kind == "bytes" else query.decode()
            ts = targets if kind == "bytes" else [t.decode() for t in targets]
            for gap_label, kw in GAPS.items():
                for name, pair, batch in functions:
                    loop_time, batch_time = best_times(
                        [lambda: [pair(q, t, **kw) for t in ts], lambda: batch(q, ts, kw)], rounds)
                    loop_gcups, batch_gcups = cells / loop_time / 1e9, cells / batch_time / 1e9
                    print(f"{label:24} {kind:5} {gap_label:14} {name:24} {loop_gcups:7.2f} {batch_gcups:7.2f} "
                          f"{batch_gcups / loop_gcups:5.2f}x")


if __name__ == "__main__":
    main()
