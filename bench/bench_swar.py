"""The portable `_swar` module beside `_avx2`: GCUPS of the alignment score
kernels at 8-, 16- and 32-bit cells (single pairs of 60, 100 and 1000
symbols, and alignment batches), and pairs per second of the edit metrics,
single pairs and batches; each row ends with the ratio swar / avx2.

    PYTHONPATH=build/dev/python python bench/bench_swar.py [--quick]

`_swar` runs the same kernels on SSE2: half the lanes per instruction, and no
signed 8- or 32-bit maximum instruction, so 0.25 or more is the ratio to aim
for on the alignment kernels; the edit batches run the four-lane kernels
where `_swar` has them and the pair kernels otherwise. Single pairs of 60
symbols mostly measure the call. Each figure is the best of several timed rounds.
"""
import argparse
import os

os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")

import numpy as np  # noqa: E402

from quendril import _avx2, _swar  # noqa: E402
from timing import best_rate, mutate, random_text  # noqa: E402

DNA = b"ACGT"
PROTEIN = b"ACDEFGHIKLMNPQRSTVWY"


def row(label, unit, make_call, units, min_time, scale):
    a = best_rate(make_call(_avx2), units, min_time) / scale
    s = best_rate(make_call(_swar), units, min_time) / scale
    print(f"{label:58} {a:11.3f} {s:11.3f} {s / a:7.3f}   {unit}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quick", action="store_true", help="shorter timings")
    args = parser.parse_args()
    min_time = 0.05 if args.quick else 0.3
    rng = np.random.default_rng(1)

    print(f"{'case':58} {'avx2':>11} {'swar':>11} {'ratio':>7}")
    gap_models = {
        "linear": dict(match_score=2, mismatch_score=-1, gap_score=-2),
        "affine": dict(match_score=2, mismatch_score=-1, gap_open_score=-5, gap_extend_score=-1),
    }
    # 8-bit lanes only hold the score bound of short pairs with unit scores.
    unit8 = {"linear": dict(match_score=1, mismatch_score=-1, gap_score=-1),
             "affine": dict(match_score=1, mismatch_score=-1, gap_open_score=-1, gap_extend_score=0)}
    for name in ("smith_waterman_score", "needleman_wunsch_score"):
        for gaps, scores in gap_models.items():
            q = random_text(rng, DNA, 60)
            t = mutate(rng, q, DNA)[:60]
            row(f"{name} {gaps} 60x{len(t)} w8", "GCUPS",
                lambda m, q=q, t=t, kw=unit8[gaps]: (lambda: getattr(m, name)(q, t, width=8, **kw)),
                len(q) * len(t), min_time, 1e9)
            for length in (100, 1000):
                q = random_text(rng, DNA, length)
                t = mutate(rng, q, DNA)
                for width in (16, 32):
                    row(f"{name} {gaps} {length}x{len(t)} w{width}", "GCUPS",
                        lambda m, q=q, t=t, w=width, kw=scores: (lambda: getattr(m, name)(q, t, width=w, **kw)),
                        len(q) * len(t), min_time, 1e9)

    # Alignment batches: the automatic width runs local scores on saturating
    # 8-bit lanes first; 16 and 32 are forced.
    batches = {
        "300 vs 400 x 200-400": (random_text(rng, PROTEIN, 300),
                                 [random_text(rng, PROTEIN, int(n)) for n in rng.integers(200, 401, 400)]),
        "1000 vs 40 x 1000": (random_text(rng, DNA, 1000), [random_text(rng, DNA, 1000) for _ in range(40)]),
    }
    for label, (q, targets) in batches.items():
        cells = len(q) * sum(len(t) for t in targets)
        for name in ("smith_waterman_scores", "needleman_wunsch_scores"):
            for gaps, scores in gap_models.items():
                for width in (None, 16, 32):
                    row(f"{name} {gaps} {label} w{width or 'auto'}", "GCUPS",
                        lambda m, q=q, ts=targets, w=width, kw=scores, n=name:
                            (lambda: getattr(m, n)(q, ts, width=w, **kw)),
                        cells, min_time, 1e9)

    words = [random_text(rng, b"abcdefghij", int(n)) for n in rng.integers(5, 30, 2000)]
    query = words[0]
    for name in ("levenshtein_score", "damerau_levenshtein_score", "indel_score", "jaro_similarity",
                 "jaro_winkler_similarity"):
        if hasattr(_avx2, name):
            row(f"{name} pairs", "Mpairs/s", lambda m, n=name: (lambda: [getattr(m, n)(query, w) for w in words]),
                len(words), min_time, 1e6)
    for name in ("levenshtein_scores", "damerau_levenshtein_scores", "indel_scores",
                 "jaro_similarities", "jaro_winkler_similarities"):
        if hasattr(_avx2, name):
            row(f"{name} batch of {len(words)}", "Mpairs/s", lambda m, n=name: (lambda: getattr(m, n)(query, words)),
                len(words), min_time, 1e6)
    long_words = [random_text(rng, b"abcdefghij", 200) for _ in range(500)]
    for name in ("levenshtein_scores", "indel_scores", "jaro_similarities"):
        if hasattr(_avx2, name):
            row(f"{name} batch of 500, 200 bytes", "Mpairs/s",
                lambda m, n=name: (lambda: getattr(m, n)(long_words[0], long_words)), len(long_words), min_time, 1e6)


if __name__ == "__main__":
    main()
