"""Length sweep of the edit metrics: cells per second (|query| x |target| per
second) for pairs and batches (similar and dissimilar targets) at 8 .. 10,000
symbols, on both sides of every 64-symbol word boundary, plus a long DNA pair
with and without a cutoff.

Run against a developer build:
    PYTHONPATH=build/dev/python python bench/bench_edit_lengths.py [--quick]
"""
import random
import sys
import time

from quendril import _avx2 as m

LENGTHS = [8, 16, 32, 64, 65, 128, 256, 257, 1024, 10000]
# Bytes per scenario: about this many cells per batch call.
BATCH_CELLS = 4_000_000

PAIR = [
    ("levenshtein", m.levenshtein_score),
    ("osa", m.damerau_levenshtein_score),
    ("indel", m.indel_score),
    ("jaro", m.jaro_similarity),
    ("jaro_winkler", m.jaro_winkler_similarity),
]
BATCH = [
    ("levenshtein", m.levenshtein_scores),
    ("osa", m.damerau_levenshtein_scores),
    ("indel", m.indel_scores),
    ("jaro", m.jaro_similarities),
    ("jaro_winkler", m.jaro_winkler_similarities),
]


def text(rng, n, alphabet="abcdefghijklmnopqrstuvwxyz"):
    return "".join(rng.choice(alphabet) for _ in range(n))


def mutate(rng, s, rate, alphabet):
    """About `rate` x len(s) random substitutions, insertions and deletions."""
    out = []
    for c in s:
        r = rng.random()
        if r < rate / 3:
            out.append(rng.choice(alphabet))
        elif r < 2 * rate / 3:
            out.append(c)
            out.append(rng.choice(alphabet))
        elif r < rate:
            continue
        else:
            out.append(c)
    return "".join(out)


def rate(fn, budget):
    """Calls per second of fn(): the best of timed rounds of calls (each
    round about a millisecond, at least one call) run until `budget` seconds
    have passed, after one untimed call (the first array result imports
    numpy). The best round, not the mean: on a shared machine the mean
    mostly measures the neighbours."""
    start = time.perf_counter()
    fn()
    once = max(time.perf_counter() - start, 1e-7)
    per_round = max(1, int(1e-3 / once))
    best = float("inf")
    start = time.perf_counter()
    while True:
        t0 = time.perf_counter()
        for _ in range(per_round):
            fn()
        t1 = time.perf_counter()
        best = min(best, (t1 - t0) / per_round)
        if t1 - start >= budget:
            return 1 / best


def cells(x):
    return f"{x / 1e9:9.3f}"


def sweep(rng, budget):
    alphabet = "abcdefghijklmnopqrstuvwxyz"
    print("Gcells/s, pair (similar byte strings, 10% edits)")
    print(f"  {'length':>6} " + " ".join(f"{name:>12}" for name, _ in PAIR))
    for n in LENGTHS:
        a = text(rng, n, alphabet).encode()
        b = mutate(rng, a.decode(), 0.1, alphabet)[:n].ljust(n, "x").encode()
        row = [cells(rate(lambda: fn(a, b), budget) * n * n) for _, fn in PAIR]
        print(f"  {n:>6} " + " ".join(f"{x:>12}" for x in row))
    for similar in (True, False):
        kind = "similar targets, 10% edits" if similar else "dissimilar (random) targets"
        print(f"Gcells/s, batch (one query against many targets of its length, {kind})")
        print(f"  {'length':>6} " + " ".join(f"{name:>12}" for name, _ in BATCH))
        for n in LENGTHS:
            count = max(4, min(2000, BATCH_CELLS // (n * n)))
            q = text(rng, n, alphabet).encode()
            if similar:
                targets = [mutate(rng, q.decode(), 0.1, alphabet)[:n].ljust(n, "x").encode() for _ in range(count)]
            else:
                targets = [text(rng, n, alphabet).encode() for _ in range(count)]
            row = [cells(rate(lambda: fn(q, targets), budget) * n * n * count) for _, fn in BATCH]
            print(f"  {n:>6} " + " ".join(f"{x:>12}" for x in row))


def token_sweep(rng, budget):
    """The token route: two-byte str (code points above 255)."""
    alphabet = "abcdefgh\u0101\u20ac"
    print("Gcells/s, pair on 2-byte str tokens")
    print(f"  {'length':>6} " + " ".join(f"{name:>12}" for name, _ in PAIR))
    for n in LENGTHS:
        a = text(rng, n, alphabet)
        b = mutate(rng, a, 0.1, alphabet)[:n].ljust(n, "x")
        row = [cells(rate(lambda: fn(a, b), budget) * n * n) for _, fn in PAIR]
        print(f"  {n:>6} " + " ".join(f"{x:>12}" for x in row))


def dna(rng, budget):
    n = 10_000
    a = text(rng, n, "ACGT")
    b = mutate(rng, a, 0.1, "ACGT")
    a, b = a.encode(), b.encode()
    d = m.levenshtein_score(a, b)
    print(f"DNA pair {len(a)} x {len(b)}, 10% divergence, distance {d}")
    for label, cutoff in [("no cutoff", None), ("cutoff distance + 10", d + 10), ("cutoff distance / 2", d // 2)]:
        r = rate(lambda: m.levenshtein_score(a, b, cutoff), budget)
        print(f"  levenshtein {label:<24} {r:10,.1f} pairs/s {len(a) * len(b) * r / 1e9:9.3f} Gcells/s")
    for name, fn in [("osa", m.damerau_levenshtein_score), ("indel", m.indel_score), ("jaro", m.jaro_similarity)]:
        r = rate(lambda: fn(a, b), budget)
        print(f"  {name:<36} {r:10,.1f} pairs/s {len(a) * len(b) * r / 1e9:9.3f} Gcells/s")
    ta, tb = a.decode() + "\u0101", b.decode() + "\u0101"
    for label, cutoff in [("tokens, no cutoff", None), ("tokens, cutoff distance + 10", d + 10)]:
        r = rate(lambda: m.levenshtein_score(ta, tb, cutoff), budget)
        print(f"  levenshtein {label:<24} {r:10,.1f} pairs/s {len(ta) * len(tb) * r / 1e9:9.3f} Gcells/s")


def main():
    budget = 0.05 if "--quick" in sys.argv else 0.25
    rng = random.Random(13)
    sweep(rng, budget)
    token_sweep(rng, budget)
    dna(rng, max(budget, 0.5))


if __name__ == "__main__":
    main()
