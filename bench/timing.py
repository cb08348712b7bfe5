"""Shared helpers of the benchmarks: random and mutated texts, best-of-rounds rates."""
import time


def random_text(rng, alphabet, length):
    """`length` random symbols of `alphabet` (bytes or str), of the same kind."""
    symbols = [alphabet[i:i + 1] for i in rng.integers(0, len(alphabet), length)]
    return alphabet[:0].join(symbols)


def mutate(rng, text, alphabet, rate=0.15):
    """`text` with deletions, substitutions and insertions at `rate` in all."""
    out = []
    for i in range(len(text)):
        r = rng.random()
        if r < rate / 3:
            continue
        j = int(rng.integers(len(alphabet)))
        out.append(alphabet[j:j + 1] if r < 2 * rate / 3 else text[i:i + 1])
        if r > 1 - rate / 3:
            j = int(rng.integers(len(alphabet)))
            out.append(alphabet[j:j + 1])
    return text[:0].join(out)


_warm = False


def warm_up(seconds=0.5):
    """Keeps the core busy for a moment, once per process: a core that was
    idle runs its first hundred milliseconds or so slower, which would fall on
    whatever is measured first."""
    global _warm
    if _warm:
        return
    _warm = True
    end = time.perf_counter() + seconds
    while time.perf_counter() < end:
        pass


def best_rate(call, units, min_time, rounds=5):
    """Best of several rounds of `units` per call per second."""
    warm_up()
    call()
    best = 0.0
    for _ in range(rounds):
        calls, start = 0, time.perf_counter()
        while True:
            call()
            calls += 1
            elapsed = time.perf_counter() - start
            if elapsed >= min_time / rounds:
                break
        best = max(best, units * calls / elapsed)
    return best


def best_times(fns, rounds):
    """Best time of each function over `rounds` rounds that run them in turn,
    so that load from elsewhere falls on all of them alike."""
    warm_up()
    best = [float("inf")] * len(fns)
    for _ in range(rounds):
        for i, fn in enumerate(fns):
            start = time.perf_counter()
            fn()
            best[i] = min(best[i], time.perf_counter() - start)
    return best
