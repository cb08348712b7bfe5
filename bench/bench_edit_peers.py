"""Edit distances side by side with the peers: Levenshtein, Indel, OSA and
true Damerau-Levenshtein pairs of lowercase text of exactly L letters, for
three mixes at each length (unrelated, 30% apart, 10% apart), against
rapidfuzz and python-Levenshtein, and Levenshtein on 100,000-base DNA at 1%
divergence against edlib, without a bound and with bounds of distance + 10
and twice the distance. Peers are optional: a missing one is skipped with a
note.

Every contender is called the same way (a Python loop over the same pairs),
in interleaved rounds; each figure is the best round. Ratios > 1 mean we are
faster than the fastest peer present. `--cpu N` pins the process to core N;
metric names, lengths (numbers) and "dna" as arguments pick rows.

    PYTHONPATH=build/dev/python $PEER_PYTHON bench/bench_edit_peers.py [--quick] [--cpu N] [osa 1024 ...]
"""
import importlib
import os
import random
import sys
import time

from quendril import _avx2 as m

from bench_edit_lengths import mutate


def optional(name):
    try:
        return importlib.import_module(name)
    except ImportError:
        print(f"note: {name} is not installed; its rows are skipped")
        return None


rf = optional("rapidfuzz.distance")
plev = optional("Levenshtein")
edlib = optional("edlib")

LENGTHS = [8, 16, 65, 100, 128, 256, 512, 1024, 4096, 10000]
METRICS = ["levenshtein", "indel", "osa", "damerau"]
# Share of the symbols edited; None: an unrelated text.
MIXES = [("unrelated", None), ("30%", 0.3), ("10%", 0.1)]
ALPHABET = "abcdefghijklmnopqrstuvwxyz"


def contenders(metric):
    ours = {
        "levenshtein": m.levenshtein_score,
        "indel": m.indel_score,
        "osa": m.damerau_levenshtein_score,
        "damerau": m.true_damerau_levenshtein_score,
    }[metric]
    peers = []
    if rf is not None:
        peers.append(("rapidfuzz", {
            "levenshtein": rf.Levenshtein.distance,
            "indel": rf.Indel.distance,
            "osa": rf.OSA.distance,
            "damerau": rf.DamerauLevenshtein.distance,
        }[metric]))
    if plev is not None and metric == "levenshtein":
        peers.append(("python-Levenshtein", plev.distance))
    return ours, peers


def time_loop(fn, pairs, reps):
    t0 = time.perf_counter()
    for _ in range(reps):
        for a, b in pairs:
            fn(a, b)
    return (time.perf_counter() - t0) / (reps * len(pairs))


def side_by_side(fns, pairs, budget, rounds=7):
    """Best time per call of each function, rounds interleaved."""
    reps = []
    for fn in fns:
        once = time_loop(fn, pairs, 1)
        reps.append(max(1, int(budget / rounds / len(fns) / max(once * len(pairs), 1e-9))))
    best = [float("inf")] * len(fns)
    for _ in range(rounds):
        for i, fn in enumerate(fns):
            best[i] = min(best[i], time_loop(fn, pairs, reps[i]))
    return best


def exactly(rng, text, n):
    """`text` cut or padded with random letters to n symbols."""
    return (text + "".join(rng.choice(ALPHABET) for _ in range(n - len(text))))[:n]


def pairs_of(rng, n, rate):
    count = max(1, min(64, 20000 // n))
    pairs = []
    for _ in range(count):
        a = "".join(rng.choice(ALPHABET) for _ in range(n))
        b = "".join(rng.choice(ALPHABET) for _ in range(n)) if rate is None else mutate(rng, a, rate, ALPHABET)
        pairs.append((a, exactly(rng, b, n)))
    return pairs


def pairs_sweep(rng, budget, metrics, lengths):
    print("pairs: us per call (best round), ratio = fastest peer / ours")
    print(f"  {'metric':<12} {'length':>6} {'mix':>9} {'ours':>10} {'peer':>10} {'ratio':>6}  peer")
    for metric in metrics:
        ours, peers = contenders(metric)
        if not peers:
            continue
        for n in lengths:
            if metric == "damerau" and n > 1024:
                continue  # quadratic memory in every implementation
            for mix, rate in MIXES:
                pairs = pairs_of(rng, n, rate)
                for a, b in pairs[:2]:
                    want = ours(a, b)
                    assert all(p(a, b) == want for _, p in peers), (metric, n, mix)
                times = side_by_side([ours] + [p for _, p in peers], pairs, budget)
                k = min(range(len(peers)), key=lambda i: times[i + 1])
                print(f"  {metric:<12} {n:>6} {mix:>9} {times[0] * 1e6:10.2f} {times[k + 1] * 1e6:10.2f} "
                      f"{times[k + 1] / times[0]:6.2f}  {peers[k][0]}", flush=True)


def dna(rng, budget):
    if edlib is None:
        return
    n = 100_000
    a = "".join(rng.choice("ACGT") for _ in range(n))
    b = mutate(rng, a, 0.01, "ACGT")
    d = m.levenshtein_score(a, b)
    assert edlib.align(a, b, task="distance")["editDistance"] == d
    print(f"DNA {len(a)} x {len(b)}, 1% divergence, distance {d}: ms per call, ratio = edlib / ours")
    for label, k in [("no bound", None), ("bound distance + 10", d + 10), ("bound 2 x distance", 2 * d)]:
        ours = (lambda x, y: m.levenshtein_score(x, y)) if k is None else (lambda x, y: m.levenshtein_score(x, y, k))
        kk = -1 if k is None else k
        peer = lambda x, y: edlib.align(x, y, task="distance", k=kk)
        assert ours(a, b) == d and peer(a, b)["editDistance"] == d
        t_ours, t_peer = side_by_side([ours, peer], [(a, b)], max(budget, 1.0))
        print(f"  {label:<22} ours {t_ours * 1e3:8.3f}  edlib {t_peer * 1e3:8.3f}  ratio {t_peer / t_ours:5.2f}")


def main():
    args = sys.argv[1:]
    budget = 0.2 if "--quick" in args else 0.7
    if "--cpu" in args:
        i = args.index("--cpu")
        os.sched_setaffinity(0, {int(args[i + 1])})
        del args[i:i + 2]
    rng = random.Random(29)
    only = [a for a in args if not a.startswith("--")]
    metrics = [a for a in only if a in METRICS] or METRICS
    lengths = [int(a) for a in only if a.isdigit()] or LENGTHS
    if not only or any(a != "dna" for a in only):
        pairs_sweep(rng, budget, metrics, lengths)
    if not only or "dna" in only:
        dna(rng, budget)


if __name__ == "__main__":
    main()
