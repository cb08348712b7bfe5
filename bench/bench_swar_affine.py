"""The portable `_swar` module's own alignment roads beside `_avx2`, in GCUPS
(query length x target length / seconds / 1e9): affine scores at 8-, 16- and
32-bit lanes and the scalar 64-bit kernels, affine paths (full-matrix engines
in `_swar`, striped tracebacks in `_avx2`), substitution-matrix scores (scalar
row kernels in `_swar`) and the prepared affine class. Each row ends with the
ratio swar / avx2.

    PYTHONPATH=build/dev/python python bench/bench_swar_affine.py [--quick]

Each figure is the best of several timed rounds.
"""
import argparse
import os

os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")

import numpy as np  # noqa: E402

from quendril import _avx2, _swar  # noqa: E402
from timing import best_rate, mutate, random_text  # noqa: E402

DNA = b"ACGT"
AFFINE = dict(match_score=2, mismatch_score=-1, gap_open_score=-5, gap_extend_score=-1)


def row(label, make_call, units, min_time):
    a = best_rate(make_call(_avx2), units, min_time) / 1e9
    s = best_rate(make_call(_swar), units, min_time) / 1e9
    print(f"{label:56} {a:9.3f} {s:9.3f} {s / a:7.3f}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quick", action="store_true", help="shorter timings")
    args = parser.parse_args()
    min_time = 0.05 if args.quick else 0.3
    rng = np.random.default_rng(3)
    print(f"{'case (GCUPS)':56} {'avx2':>9} {'swar':>9} {'ratio':>7}")

    short_q = random_text(rng, DNA, 40)
    short_t = mutate(rng, short_q, DNA)[:40]
    unit = dict(match_score=1, mismatch_score=-1, gap_open_score=-1, gap_extend_score=0)
    q = random_text(rng, DNA, 1000)
    t = mutate(rng, q, DNA)
    for name in ("smith_waterman_score", "needleman_wunsch_score"):
        row(f"{name} affine 40x{len(short_t)} w8", lambda m, n=name: (
            lambda: getattr(m, n)(short_q, short_t, width=8, **unit)), len(short_q) * len(short_t), min_time)
        for width in (16, 32, 64):
            row(f"{name} affine 1000x{len(t)} w{width}", lambda m, n=name, w=width: (
                lambda: getattr(m, n)(q, t, width=w, **AFFINE)), len(q) * len(t), min_time)
    positive = dict(match_score=2, mismatch_score=-1, gap_open_score=1, gap_extend_score=-1)
    row(f"smith_waterman_score positive open 1000x{len(t)}", lambda m: (
        lambda: m.smith_waterman_score(q, t, **positive)), len(q) * len(t), min_time)

    for name in ("smith_waterman_path_info", "needleman_wunsch_path_info"):
        row(f"{name} affine 1000x{len(t)}", lambda m, n=name: (lambda: getattr(m, n)(q, t, **AFFINE)),
            len(q) * len(t), min_time)
    row(f"smith_waterman_path_info linear 1000x{len(t)}", lambda m: (
        lambda: m.smith_waterman_path_info(q, t, gap_score=-2)), len(q) * len(t), min_time)
    row(f"smith_waterman_cigar affine 1000x{len(t)}", lambda m: (lambda: m.smith_waterman_cigar(q, t, **AFFINE)),
        len(q) * len(t), min_time)

    stride = 24
    matrix = bytes(int(v) & 0xFF for v in rng.integers(-4, 6, stride * stride))
    mq = bytes(rng.integers(0, stride, 500).tolist())
    mt = bytes(rng.integers(0, stride, 500).tolist())
    for name, gaps in (("smith_waterman_score_matrix", (-4,)), ("needleman_wunsch_score_matrix", (-4,)),
                       ("smith_waterman_affine_score_matrix", (-6, -1)),
                       ("needleman_wunsch_affine_score_matrix", (-6, -1))):
        row(f"{name} 500x500", lambda m, n=name, g=gaps: (lambda: getattr(m, n)(mq, mt, matrix, stride, *g)),
            len(mq) * len(mt), min_time)

    for name, mode in (("_smith_waterman_affine_score_prepared", "local"),
                       ("_needleman_wunsch_affine_score_prepared", "global")):
        for width in (16, 32, 64):
            def make(m, n=name, w=width):
                prepared = m._prepare_smith_waterman_affine_score(q, t, width=w, **AFFINE)
                return lambda: getattr(m, n)(prepared)
            row(f"prepared affine {mode} 1000x{len(t)} w{width}", make, len(q) * len(t), min_time)


if __name__ == "__main__":
    main()
