"""Throughput of the wide-token route (buffers of 2-, 4- and 8-byte elements,
text with more than 256 distinct code points) beside the 8-bit road on the
same tokens and lengths, in GCUPS (query length x target length / seconds /
1e9), and the size of the route's striped profile.

    PYTHONPATH=build/dev/python python bench/bench_wide_tokens.py [--quick]

The same protein-like tokens (20 symbols) are given as bytes (8-bit road) and
as int16, int32 and int64 arrays (the route at 16-, 32- and 64-bit tokens).
Lanes are as wide as the widest of the tokens and the score bound, so the
"lanes" column says what the kernels ran at. Each figure is the best of
several timed rounds.

Profile memory: one striped row per query symbol that occurs in the target,
plus one shared all-mismatch row, of ceil(len_q / lanes) x lanes entries.
The 8-bit road keeps one row per distinct target symbol (at most 256). Past
16 MiB (linear gaps) or 128 MiB (affine gaps) the route leaves the striped
kernels for ones that compare tokens directly (anti-diagonal for linear
gaps, scalar for affine gaps) and keeps no profile; the last table shows where that happens for large text alphabets
(70,000 distinct code points included).
"""
import argparse
import os
import time

os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")

import numpy as np  # noqa: E402

from quendril import _avx2  # noqa: E402

LINEAR_BUDGET = 16 << 20


def mutate(rng, tokens, n_symbols, rate=0.15):
    out = []
    for c in tokens:
        r = rng.random()
        if r < rate / 3:
            continue
        out.append(int(rng.integers(n_symbols)) if r < 2 * rate / 3 else int(c))
        if r > 1 - rate / 3:
            out.append(int(rng.integers(n_symbols)))
    return np.array(out, dtype=np.int64)


def best_seconds(fn, min_time, rounds=5):
    start = time.perf_counter()
    fn()
    if time.perf_counter() - start > min_time / rounds:
        rounds = 2
    best = float("inf")
    for _ in range(rounds):
        calls, start = 0, time.perf_counter()
        while True:
            fn()
            calls += 1
            elapsed = time.perf_counter() - start
            if elapsed >= min_time / rounds:
                break
        best = min(best, elapsed / calls)
    return best


def lanes_for(token_bits, bound):
    need = 16 if bound <= 32767 else 32 if bound <= 2**31 - 1 else 64
    return max(token_bits, need)


def profile_bytes(query, target, lane_bits):
    lanes = 256 // lane_bits
    rows = len(set(query.tolist()) & set(target.tolist())) + 1
    return rows * -(-len(query) // lanes) * lanes * lane_bits // 8


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quick", action="store_true", help="shorter timings, no 10,000-symbol pairs")
    args = parser.parse_args()
    min_time = 0.05 if args.quick else 0.3
    lengths = [100, 1000] if args.quick else [100, 1000, 10000]
    rng = np.random.default_rng(1)
    models = {
        "linear": dict(match_score=2, mismatch_score=-1, gap_score=-2),
        "affine": dict(match_score=2, mismatch_score=-1, gap_open_score=-5, gap_extend_score=-1),
    }
    print(f"{'function':24} {'gaps':6} {'length':>6} {'tokens':>6} {'lanes':>5} {'GCUPS':>8} {'profile KiB':>12}")
    for name in ("smith_waterman_score", "needleman_wunsch_score"):
        fn = getattr(_avx2, name)
        for gaps, scores in models.items():
            for length in lengths:
                q = rng.integers(0, 20, length)
                t = mutate(rng, q, 20)
                bound = (len(q) + len(t)) * 5
                for kind in ("bytes", "int16", "int32", "int64"):
                    if kind == "bytes":
                        query, target, bits = bytes(q.astype(np.uint8)), bytes(t.astype(np.uint8)), 8
                        lanes = lanes_for(16, bound) if bound > 127 else 8
                    else:
                        query, target, bits = q.astype(kind), t.astype(kind), int(kind[3:])
                        lanes = lanes_for(bits, bound)
                    seconds = best_seconds(lambda: fn(query, target, **scores), min_time)
                    memory = profile_bytes(q, t, lanes) / 1024
                    print(f"{name:24} {gaps:6} {length:6} {bits:6} {lanes:5} "
                          f"{len(q) * len(t) / seconds / 1e9:8.2f} {memory:12.1f}")

    # Batches: one profile for all targets.
    print()
    print(f"{'batch (100 targets)':24} {'gaps':6} {'length':>6} {'tokens':>6} {'GCUPS':>8}")
    for gaps, scores in models.items():
        length = 1000
        q = rng.integers(0, 20, length)
        targets = [mutate(rng, q, 20) for _ in range(100)]
        cells = len(q) * sum(len(t) for t in targets)
        for kind in ("bytes", "int16", "int32", "int64"):
            if kind == "bytes":
                query, batch, bits = bytes(q.astype(np.uint8)), [bytes(t.astype(np.uint8)) for t in targets], 8
            else:
                query, batch, bits = q.astype(kind), [t.astype(kind) for t in targets], int(kind[3:])
            seconds = best_seconds(lambda: _avx2.smith_waterman_scores(query, batch, **scores), min_time)
            print(f"{'smith_waterman_scores':24} {gaps:6} {length:6} {bits:6} {cells / seconds / 1e9:8.2f}")

    # Large text alphabets: the query holds `distinct` different code points,
    # the target is a shuffled copy, so every query symbol needs a row.
    print()
    print(f"{'text alphabet':>13} {'len_q':>6} {'len_t':>6} {'lanes':>5} {'profile MiB':>12} {'kernel':>12} "
          f"{'GCUPS':>8}")
    cases = [(300, 300), (3000, 3000), (5000, 5000), (70000, 2000), (70000, 70000)]
    if args.quick:
        cases = cases[:2] + [(70000, 500)]
    for distinct, len_q in cases:
        codes = np.arange(0x4E00, 0x4E00 + distinct + 4096)
        codes = codes[(codes < 0xD800) | (codes >= 0xE000)][:distinct]
        alphabet = "".join(map(chr, codes.tolist()))
        query = alphabet[:len_q]
        target = "".join(rng.permutation(list(alphabet)))  # every code point once
        bound = (len(query) + len(target)) * 2
        lanes = lanes_for(16 if distinct <= 65535 else 32, bound)
        rows = len_q + 1
        memory = rows * -(-len_q // (256 // lanes)) * (256 // lanes) * lanes // 8
        kernel = "striped" if memory <= LINEAR_BUDGET else "anti-diag"
        seconds = best_seconds(lambda: _avx2.smith_waterman_score(query, target, gap_score=-2), min_time, rounds=2)
        print(f"{distinct:13} {len(query):6} {len(target):6} {lanes:5} {memory / 2**20:12.1f} {kernel:>12} "
              f"{len(query) * len(target) / seconds / 1e9:8.2f}")


if __name__ == "__main__":
    main()
