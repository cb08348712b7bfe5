"""Throughput of the batch edit functions: one query against 10,000 targets
of 8-64 bytes, on the four-lane kernels and on the pair route (the same
targets plus one wide-str target, which sends every target pair by pair
through the scalar kernels), and of extract / cdist_top_k_one_query."""
import random
import time

from quendril import _avx2 as q

N_TARGETS = 10_000
REPEATS = 7  # best of: the machine may be shared


def best_time(fn, *args, **kwargs):
    best = float("inf")
    for _ in range(REPEATS):
        start = time.perf_counter()
        fn(*args, **kwargs)
        best = min(best, time.perf_counter() - start)
    return best


def make_inputs(rng, m):
    alphabet = "abcdefghij"
    query = "".join(rng.choice(alphabet) for _ in range(m))
    targets = ["".join(rng.choice(alphabet) for _ in range(rng.randint(8, 64))) for _ in range(N_TARGETS)]
    return query, targets


def main():
    rng = random.Random(42)
    functions = [("levenshtein", q.levenshtein_scores), ("osa", q.damerau_levenshtein_scores),
                 ("indel", q.indel_scores), ("jaro", q.jaro_similarities),
                 ("jaro_winkler", q.jaro_winkler_similarities)]
    print(f"{'batch':<14}{'query':>6}{'kernel pairs/s':>18}{'pair route pairs/s':>21}{'speed-up':>10}")
    for m in (8, 64, 256, 512):
        query, targets = make_inputs(rng, m)
        wide = targets + ["\u0100"]
        for name, fn in functions:
            fast = best_time(fn, query, targets)
            slow = best_time(fn, query, wide)
            note = ""
            if name.startswith("jaro") and m > 256:
                note = "  (inputs above 256 bytes take the multi-word search)"
            print(f"{name:<14}{m:>6}{N_TARGETS / fast:>18,.0f}{(N_TARGETS + 1) / slow:>21,.0f}{slow / fast:>9.1f}x{note}")

    print()
    query, targets = make_inputs(rng, 16)
    for scorer, label in ((0, "LEVENSHTEIN"), (1, "LEVENSHTEIN_NORMALIZED"), (6, "JARO"), (7, "JARO_WINKLER")):
        t = best_time(q.extract, query, targets, scorer=scorer, k=10)
        print(f"extract {label:<25} {N_TARGETS / t:>14,.0f} pairs/s")
    for scorer, label in ((1, "LEVENSHTEIN_NORMALIZED"), (7, "JARO_WINKLER")):
        for pruning in (False, True):
            t = best_time(q.cdist_top_k_one_query, query, targets, scorer=scorer, k=10, pruning=pruning)
            print(f"cdist_top_k_one_query {label:<24} pruning={pruning!s:<5} {N_TARGETS / t:>14,.0f} targets/s")


if __name__ == "__main__":
    main()
