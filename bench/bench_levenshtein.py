"""Calls per second of `levenshtein_score` on short, medium and long inputs,
on the byte route and on the token routes."""
import random
import time

from quendril import _avx2


def text(rng, n, alphabet="abcdefghijklmnopqrstuvwxyz"):
    return "".join(rng.choice(alphabet) for _ in range(n))


def similar(rng, s, edits, alphabet):
    chars = list(s)
    for _ in range(edits):
        chars[rng.randrange(len(chars))] = rng.choice(alphabet)
    return "".join(chars)


def bench(label, pairs, cutoff=None, min_seconds=0.5):
    fn = _avx2.levenshtein_score
    calls = 0
    start = time.perf_counter()
    while True:
        for q, t in pairs:
            fn(q, t, cutoff)
        calls += len(pairs)
        elapsed = time.perf_counter() - start
        if elapsed >= min_seconds:
            break
    print(f"{label:<44} {calls / elapsed:>14,.0f} calls/s")


def main():
    rng = random.Random(1)
    ascii_ = "abcdefghijklmnopqrstuvwxyz"
    wide = ascii_ + "\u0100\u010d\u4e00"
    scenarios = [("short 8-16", lambda: rng.randint(8, 16)), ("medium 64", lambda: 64), ("long 1000-1200", lambda: rng.randint(1000, 1200))]
    for name, length in scenarios:
        count = 200 if name.startswith("long") else 1000
        different = [(text(rng, length()), text(rng, length())) for _ in range(count)]
        close = []
        for _ in range(count):
            s = text(rng, length())
            close.append((s, similar(rng, s, max(1, len(s) // 10), ascii_)))
        bench(f"{name}, str, different", different)
        bench(f"{name}, str, similar", close)
        bench(f"{name}, bytes, different", [(q.encode(), t.encode()) for q, t in different])
        bench(f"{name}, str, different, cutoff 2", different, cutoff=2)
        two_byte = [(text(rng, len(q), wide) + "\u0100", text(rng, len(t), wide)) for q, t in different]
        bench(f"{name}, two-byte str (16-bit tokens)", two_byte)
        bench(f"{name}, lists of str (sequence road)", [(list(q), list(t)) for q, t in different[: count // 4]])


if __name__ == "__main__":
    main()
