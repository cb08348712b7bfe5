"""The linear-gap score roads of `_swar` beside `_avx2`: GCUPS of single pairs,
batches, the Farrar road and its prepared object, for non-positive gaps
(striped kernels), positive gaps and mismatches (row DP), 64-bit scores and
alphabets of more than 256 symbols. Each row ends with the ratio swar / avx2.

    PYTHONPATH=build/dev/python python bench/bench_swar_linear.py [--quick]

Each figure is the best of several timed rounds.
"""
import argparse
import os

os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")

import numpy as np  # noqa: E402

from quendril import _avx2, _swar  # noqa: E402
from timing import best_rate, mutate, random_text  # noqa: E402

DNA = "ACGT"


def row(label, make_call, cells, min_time):
    a = best_rate(make_call(_avx2), cells, min_time) / 1e9
    s = best_rate(make_call(_swar), cells, min_time) / 1e9
    print(f"{label:60} {a:9.3f} {s:9.3f} {s / a:7.3f}", flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quick", action="store_true", help="shorter timings")
    args = parser.parse_args()
    min_time = 0.05 if args.quick else 0.3
    rng = np.random.default_rng(1)
    wide = "".join(chr(0x400 + i) for i in range(300))

    print(f"{'case (GCUPS)':60} {'avx2':>9} {'swar':>9} {'ratio':>7}")
    cases = [
        ("gap -1", dict(match_score=2, mismatch_score=-1, gap_score=-1)),
        ("gap +1 (row DP)", dict(match_score=2, mismatch_score=-1, gap_score=1)),
        ("mismatch +1 (row DP)", dict(match_score=3, mismatch_score=1, gap_score=-2)),
        ("width 64 (row DP)", dict(match_score=2, mismatch_score=-1, gap_score=-1, width=64)),
    ]
    for n in (100, 1000):
        q = random_text(rng, DNA, n)
        t = mutate(rng, q, DNA)[:n]
        for label, kw in cases:
            for fn in ("smith_waterman_score", "needleman_wunsch_score"):
                row(f"{fn} {label} {n}x{len(t)}", lambda m, f=fn, kw=kw: lambda: getattr(m, f)(q, t, **kw),
                    len(q) * len(t), min_time)
            row(f"smith_waterman_farrar_score {label} {n}x{len(t)}",
                lambda m, kw=kw: lambda: m.smith_waterman_farrar_score(q, t, **kw), len(q) * len(t), min_time)
            row(f"_smith_waterman_farrar_score_prepared {label} {n}x{len(t)}",
                lambda m, kw=kw: (lambda p: lambda: m._smith_waterman_farrar_score_prepared(p))(
                    m._prepare_smith_waterman_farrar_score(q, t, **kw)), len(q) * len(t), min_time)
    q = random_text(rng, wide, 1000)
    t = mutate(rng, q, wide)[:1000]
    for fn in ("smith_waterman_score", "needleman_wunsch_score"):
        row(f"{fn} 300-symbol str gap -1 1000x{len(t)}", lambda m, f=fn: lambda: getattr(m, f)(q, t),
            len(q) * len(t), min_time)
    for n, count in ((100, 1000), (400, 200)):
        q = random_text(rng, DNA, n)
        targets = [mutate(rng, q, DNA) for _ in range(count)]
        cells = len(q) * sum(map(len, targets))
        for label, kw in cases[:2]:
            for fn in ("smith_waterman_scores", "needleman_wunsch_scores", "smith_waterman_farrar_scores"):
                row(f"{fn} {label} {n} x {count} targets", lambda m, f=fn, kw=kw: lambda: getattr(m, f)(
                    q, targets, **kw), cells, min_time)


if __name__ == "__main__":
    main()
