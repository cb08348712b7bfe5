"""Throughput of the substitution-matrix scores, in GCUPS (query length x
target length / seconds / 1e9), per lane width, function and input shape.

    PYTHONPATH=build/dev/python python bench/bench_matrix.py [--quick]

Matrix mode has no `width` argument: the lane width follows from the score
bound, (len(query) + len(target)) x max(|entry|, |gap scores|). Each row
picks entries and gap scores that land in the width it names: 8 bits with
small entries on short pairs, 16 bits with BLOSUM-sized entries, 32 bits with
entries scaled near the signed-byte limit, 64 bits with a gap open score of
-2^31 (the only way byte entries reach that width at these lengths). Inputs
are 20-letter random sequences and mutated copies of them. Batches score one
query against 200 targets. Each figure is the best of several timed rounds.
"""
import argparse
import os
import time

os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")

import numpy as np  # noqa: E402

from quendril import _avx2  # noqa: E402

STRIDE = 20


def substitution_matrix(rng, match, mismatch_low, mismatch_high):
    """STRIDE x STRIDE signed bytes: `match` on the diagonal, random mismatches."""
    m = rng.integers(mismatch_low, mismatch_high + 1, size=(STRIDE, STRIDE))
    np.fill_diagonal(m, match)
    return (m.astype(np.int8)).tobytes()


def random_indices(rng, length):
    return rng.integers(0, STRIDE, size=length).astype(np.uint8).tobytes()


def mutate(rng, seq, rate=0.15):
    out = bytearray()
    for c in seq:
        r = rng.random()
        if r < rate / 3:
            continue
        out.append(int(rng.integers(STRIDE)) if r < 2 * rate / 3 else c)
        if r > 1 - rate / 3:
            out.append(int(rng.integers(STRIDE)))
    return bytes(out)


def best_rate(fn, cells, min_time, rounds=5):
    """Best cells per second over several rounds of at least min_time / rounds."""
    start = time.perf_counter()
    fn()
    if time.perf_counter() - start > min_time / rounds:
        rounds = 2
    best = 0.0
    for _ in range(rounds):
        calls, start = 0, time.perf_counter()
        while True:
            fn()
            calls += 1
            elapsed = time.perf_counter() - start
            if elapsed >= min_time / rounds:
                break
        best = max(best, cells * calls / elapsed / 1e9)
    return best


def width_of(bound):
    for width in (8, 16, 32, 64):
        if bound < 1 << (width - 1):
            return width
    raise OverflowError(bound)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quick", action="store_true", help="shorter timings, no 3,000-symbol pairs")
    args = parser.parse_args()
    min_time = 0.05 if args.quick else 0.3
    rng = np.random.default_rng(1)

    # width -> (matrix, linear gap, affine open / extend, pair lengths)
    scenarios = {
        8: (substitution_matrix(rng, 2, -1, 0), -1, (-2, -1), [24]),
        16: (substitution_matrix(rng, 11, -4, 3), -4, (-11, -1), [100, 1000]),
        32: (substitution_matrix(rng, 120, -60, 40), -60, (-110, -10), [300, 1000, 3000]),
        64: (substitution_matrix(rng, 11, -4, 3), -(1 << 31), (-(1 << 31), -1), [100, 1000, 3000]),
    }
    if args.quick:
        for scenario in scenarios.values():
            scenario[3][:] = [n for n in scenario[3] if n <= 1000]

    print(f"{"function":44} {'length':>6} {'width':>5} {'GCUPS':>8}")
    for width, (matrix, gap, (gap_open, gap_extend), lengths) in scenarios.items():
        magnitude = max(abs(v) for v in np.frombuffer(matrix, dtype=np.int8).tolist())
        for length in lengths:
            query = random_indices(rng, length)
            target = mutate(rng, query)
            targets = [mutate(rng, query) for _ in range(200)]
            longest = max(map(len, targets))
            for local in (True, False):
                prefix = "smith_waterman" if local else "needleman_wunsch"
                for affine in (False, True):
                    gaps = (gap_open, gap_extend) if affine else (gap, )
                    kind = "_affine" if affine else ""
                    bound = (len(query) + max(len(target), longest)) * max(magnitude, *map(abs, gaps))
                    assert width_of(bound) == width, (width, bound)
                    pair = getattr(_avx2, f"{prefix}{kind}_score_matrix")
                    batch = getattr(_avx2, f"{prefix}{kind}_scores_matrix")
                    rate = best_rate(lambda: pair(query, target, matrix, STRIDE, *gaps),
                                     len(query) * len(target), min_time)
                    print(f"{prefix + kind + '_score_matrix':44} {length:6} {width:5} {rate:8.2f}")
                    rate = best_rate(lambda: batch(query, targets, matrix, STRIDE, *gaps),
                                     len(query) * sum(map(len, targets)), min_time)
                    print(f"{prefix + kind + '_scores_matrix (200)':44} {length:6} {width:5} {rate:8.2f}")


if __name__ == "__main__":
    main()
