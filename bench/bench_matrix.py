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

With --peers it compares instead, side by side on one core, the local pair
scores with BLOSUM62 (linear gap -4 and affine -11/-1, the `*_score_matrix`
functions on indices over 20 amino acids; DNA letters are indices into the
same alphabet) against parasail's 8-bit-first striped kernels with the same
matrix, over the grid of bench_align.py --peers (1,000 x 1,000 and 300 x 300
pairs, random and 20%-related, protein and DNA). Its "ours16" column is the
16-bit road alone: matrix mode has no width argument, so it is timed through
the test probe `_align_probe.matrix_local_wide`, which scores a checked pair
at the lane width that the score bound picks without the 8-bit pass first.
Then one 300-residue query against 10,000 targets of 50-1,000 residues
(affine -11/-1) against parasail's sw_striped_profile_sat with a reused
profile and pyopal's database search on one thread. The scores are checked
equal first. Ratio = peer time / ours.

    PYTHONPATH=build/dev/python taskset -c 6 $PEER_PYTHON bench/bench_matrix.py --peers
"""
import argparse
import os
import time

os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")

import numpy as np  # noqa: E402

from quendril import _avx2  # noqa: E402
from timing import best_times  # noqa: E402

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




def peers(args):
    from bench_align_batch import AMINO, BLOSUM62_BYTES

    try:
        import parasail
    except ImportError:
        parasail = None
        print("parasail not installed: its rows are skipped")
    try:
        import pyopal
    except ImportError:
        pyopal = None
        print("pyopal not installed: its row is skipped")
    rng = np.random.default_rng(3)

    def protein(length):
        indices = rng.integers(0, 20, length).astype(np.uint8)
        return indices.tobytes(), "".join(AMINO[i] for i in indices)

    from bench_align import DNA, PROTEIN, peer_grid
    try:
        from quendril import _align_probe
        wide = getattr(_align_probe, "matrix_local_wide", None)
    except ImportError:
        wide = None
    index = {ord(a): i for i, a in enumerate(AMINO)}

    def scoring(gap_open, gap_extend):
        def indices(text):
            return bytes(index[c] for c in text)
        if gap_open == gap_extend:
            ours = lambda q, t: _avx2.smith_waterman_score_matrix(q, t, BLOSUM62_BYTES, 20, gap_open)  # noqa: E731
        else:
            ours = lambda q, t: _avx2.smith_waterman_affine_score_matrix(  # noqa: E731
                q, t, BLOSUM62_BYTES, 20, gap_open, gap_extend)
        # The grid hands over letters; the indices are made once per pair.
        cache = {}

        def encoded(q, t):
            key = (q, t)
            if key not in cache:
                cache.clear()
                cache[key] = (indices(q), indices(t))
            return cache[key]
        ours16 = None
        if wide is not None:
            ours16 = lambda q, t: wide(*encoded(q, t), BLOSUM62_BYTES, 20, gap_open, gap_extend)  # noqa: E731
        return (lambda q, t: ours(*encoded(q, t)), ours16,
                lambda parasail, alphabet: parasail.blosum62, -gap_open, -gap_extend)

    peer_grid("*_score_matrix, BLOSUM62, GCUPS", {"BLOSUM62 linear -4": scoring(-4, -4),
                                                  "BLOSUM62 affine -11/-1": scoring(-11, -1)},
              {"protein": PROTEIN, "DNA": DNA}, args.quick)

    count = 2500 if args.quick else 10000
    query, query_text = protein(300)
    targets = [protein(int(n)) for n in rng.integers(50, 1001, count)]
    indices = [t for t, _ in targets]
    texts = [t for _, t in targets]
    expected = _avx2.smith_waterman_affine_scores_matrix(query, indices, BLOSUM62_BYTES, 20, -11, -1)
    rows = [("ours", lambda: _avx2.smith_waterman_affine_scores_matrix(query, indices, BLOSUM62_BYTES, 20, -11, -1))]
    if parasail is not None:
        profile = parasail.profile_create_sat(query_text, parasail.blosum62)
        assert [parasail.sw_striped_profile_sat(profile, t, 11, 1).score for t in texts] == expected
        rows.append(("sw_striped_profile_sat",
                     lambda: [parasail.sw_striped_profile_sat(profile, t, 11, 1) for t in texts]))
    if pyopal is not None:
        database = pyopal.Database(texts)
        search = lambda: list(pyopal.align(query_text, database, "BLOSUM62", gap_open=11,  # noqa: E731
                                           gap_extend=1, threads=1, ordered=True))
        assert [r.score for r in search()] == expected
        rows.append(("pyopal.align", search))
    times = best_times([fn for _, fn in rows], 2 if args.quick else 5)
    print(f"300 x {count:,} targets of 50-1,000, BLOSUM62, -11/-1")
    for (name, _), t in zip(rows, times):
        print(f"  {name:24} {t * 1e3:9.1f} ms {t / times[0]:6.2f}x")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quick", action="store_true", help="shorter timings, no 3,000-symbol pairs")
    parser.add_argument("--peers", action="store_true", help="protein against the 8-bit peers, one core")
    args = parser.parse_args()
    if args.peers:
        peers(args)
        return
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
