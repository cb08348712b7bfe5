"""Throughput of the OSA, true Damerau-Levenshtein, Indel, Hamming and Jaro
functions: pair calls per second and batch pairs per second.

Run against a developer build:
    PYTHONPATH=build/dev/python python bench/bench_edit_metrics.py
"""
import random
import time

from quendril import _avx2 as m


def words(rng, n, length, alphabet):
    return ["".join(rng.choice(alphabet) for _ in range(length)) for _ in range(n)]


def rate(fn, budget=0.4):
    """Calls per second of fn(), repeated until `budget` seconds have passed."""
    calls = 0
    start = time.perf_counter()
    while True:
        fn()
        calls += 1
        elapsed = time.perf_counter() - start
        if elapsed >= budget:
            return calls / elapsed


def bench_pairs(rng):
    print("pair calls/s")
    scenarios = [
        ("short bytes (12)", 12, "bytes"),
        ("word bytes (64)", 64, "bytes"),
        ("long bytes (1000)", 1000, "bytes"),
        ("short 2-byte str (12)", 12, "ucs2"),
        ("word 2-byte str (64)", 64, "ucs2"),
    ]
    functions = [
        ("damerau_levenshtein_score", m.damerau_levenshtein_score),
        ("true_damerau_levenshtein_score", m.true_damerau_levenshtein_score),
        ("indel_score", m.indel_score),
        ("hamming_score", m.hamming_score),
        ("jaro_similarity", m.jaro_similarity),
        ("jaro_winkler_similarity", m.jaro_winkler_similarity),
    ]
    for label, length, kind in scenarios:
        alphabet = "abcdefgh" if kind == "bytes" else "abc\u0101\u20ac"
        a, b = words(rng, 2, length, alphabet)
        if kind == "bytes":
            a, b = a.encode(), b.encode()
        for name, fn in functions:
            if name == "true_damerau_levenshtein_score" and length > 64:
                budget = 1.0
            else:
                budget = 0.3
            print(f"  {label:24s} {name:34s} {rate(lambda: fn(a, b), budget):14,.0f}")


def bench_batches(rng):
    print("batch pairs/s (1000 targets)")
    for length in (8, 64):
        query = words(rng, 1, length, "abcdefgh")[0].encode()
        targets = [t.encode() for t in words(rng, 1000, length, "abcdefgh")]
        for name in ("indel_scores", "hamming_scores", "true_damerau_levenshtein_scores",
                     "indel_top_k", "hamming_top_k"):
            fn = getattr(m, name)
            print(f"  length {length:4d} {name:34s} {1000 * rate(lambda: fn(query, targets)):14,.0f}")


def bench_hamming_bytes(rng):
    # Long byte runs, where the count of differing bytes dominates the call:
    # the AVX2 loop where the processor has it, the portable loop elsewhere.
    print("hamming_score on long byte runs (bytes compared per second)")
    for length in (4096, 1 << 20):
        a = bytes(rng.randrange(4) for _ in range(length))
        b = bytes(rng.randrange(4) for _ in range(length))
        print(f"  length {length:8d} {'hamming_score':34s} {length * rate(lambda: m.hamming_score(a, b)):14,.0f}")


if __name__ == "__main__":
    rng = random.Random(1)
    bench_pairs(rng)
    bench_batches(rng)
    bench_hamming_bytes(rng)
