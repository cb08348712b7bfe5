"""Throughput of the phonetic encoders: 100,000 names per encoder, names/s.

Run against a build: PYTHONPATH=build/dev/python python bench/bench_phonetic.py
"""
import argparse
import random
import time

import quendril._avx2 as m

SYLLABLES = ["an", "ber", "chr", "sch", "mac", "ph", "gh", "kn", "wr", "th", "ck", "ll", "ough", "ie", "son",
             "ski", "wicz", "mid", "dt", "ey", "ous", "ra", "lo", "vi", "zh", "tz", "ju", "se", "ny", "co"]


def make_names(count, seed=2024):
    rng = random.Random(seed)
    names = []
    for _ in range(count):
        name = "".join(rng.choice(SYLLABLES) for _ in range(rng.randint(2, 4)))
        names.append(name.capitalize())
    return names


def run(label, fn, items, repeat):
    best = float("inf")
    for _ in range(repeat):
        start = time.perf_counter()
        fn(items)
        best = min(best, time.perf_counter() - start)
    print(f"{label:<34} {len(items) / best / 1e6:8.2f} M names/s  ({best * 1e3:7.1f} ms)")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--count", type=int, default=100_000)
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()

    names = make_names(args.count)
    as_bytes = [name.encode() for name in names]
    wide = [name + "\u20ac" for name in names]  # two-byte str storage
    pairs = list(zip(names, reversed(names)))
    print(f"{args.count} names, mean length {sum(map(len, names)) / len(names):.1f}, best of {args.repeat}")

    for name in ["soundex", "metaphone", "double_metaphone", "nysiis", "match_rating_codex", "caverphone"]:
        fn = getattr(m, name)
        run(f"{name} (str)", lambda items, fn=fn: [fn(s) for s in items], names, args.repeat)
        run(f"{name} (bytes)", lambda items, fn=fn: [fn(s) for s in items], as_bytes, args.repeat)
        run(f"{name} (two-byte str)", lambda items, fn=fn: [fn(s) for s in items], wide, args.repeat)
    run("double_metaphone max_length=4", lambda items: [m.double_metaphone(s, max_length=4) for s in items],
        names, args.repeat)
    for name in ["soundex_equal", "metaphone_equal", "nysiis_equal", "match_rating_compare"]:
        fn = getattr(m, name)
        run(f"{name} (pairs)", lambda items, fn=fn: [fn(a, b) for a, b in items], pairs, args.repeat)
    run("baseline: len() per name", lambda items: [len(s) for s in items], names, args.repeat)


if __name__ == "__main__":
    main()
