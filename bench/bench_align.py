"""Throughput of the pairwise alignment scores, in GCUPS (query length x
target length / seconds / 1e9), per lane width, gap model and input shape.

    PYTHONPATH=build/dev/python python bench/bench_align.py [--quick]

8-bit lanes only take pairs whose score bound, (len(query) + len(target)) x
the largest score magnitude, is at most 127; their rows use short pairs and
unit scores.

Gap models: "linear" and "affine" (gap_extend above gap_open, the prefix-scan
correction) take the striped kernels; "affx" (gap_extend below gap_open)
takes the fixed correction passes of the global affine kernel (and the
lazy-F loop of the local one); "pos" (a positive linear gap) takes the
anti-diagonal kernels. Each figure is the best of several timed rounds, so
that a busy machine disturbs it less.

With --peers it compares instead, side by side on one core, the local pair
scores of `smith_waterman_score` with match/mismatch scores 2/-3 (linear gap
-2, affine -5/-2) against parasail's 8-bit-first striped kernels where the
benchmark environment has them: 1,000 x 1,000 and 300 x 300 pairs, random
and 20%-related (a copy with 20% substitutions, insertions and deletions),
protein and DNA. Columns: ours (automatic width), parasail sw_striped_8
(blank where it saturates), sw_striped_sat, sw_striped_16, ours with
width=16 (the 16-bit road alone), in GCUPS; the score; "ratio" ours / the
fastest exact 8-bit-first peer (sw_striped_8 where it does not saturate,
else sw_striped_sat) and "/16" ours / ours at width=16. Scores are checked
equal first. Rounds take turns over the columns and each figure is the best.

    PYTHONPATH=build/dev/python taskset -c 6 $PEER_PYTHON bench/bench_align.py --peers
"""
import argparse
import os
import time

os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")  # idle BLAS threads would spin beside the timings

import numpy as np  # noqa: E402

from quendril import _avx2  # noqa: E402

DNA = b"ACGT"
PROTEIN = b"ACDEFGHIKLMNPQRSTVWY"


def random_text(rng, alphabet, length):
    return bytes(rng.choice(list(alphabet), length).astype(np.uint8))


def mutate(rng, text, alphabet, rate=0.15):
    out = bytearray()
    for c in text:
        r = rng.random()
        if r < rate / 3:
            continue
        out.append(alphabet[rng.integers(len(alphabet))] if r < 2 * rate / 3 else c)
        if r > 1 - rate / 3:
            out.append(alphabet[rng.integers(len(alphabet))])
    return bytes(out)


def gcups(fn, query, target, min_time, rounds=5):
    """Best throughput of several rounds of at least min_time / rounds each;
    calls slower than a round get two rounds of one call."""
    start = time.perf_counter()
    fn(query, target)
    if time.perf_counter() - start > min_time / rounds:
        rounds = 2
    best = 0.0
    for _ in range(rounds):
        calls, start = 0, time.perf_counter()
        while True:
            fn(query, target)
            calls += 1
            elapsed = time.perf_counter() - start
            if elapsed >= min_time / rounds:
                break
        best = max(best, len(query) * len(target) * calls / elapsed / 1e9)
    return best


def related(rng, text, alphabet):
    """A copy of `text` with 20% of its positions substituted, deleted or
    followed by an insertion."""
    return mutate(rng, text, alphabet, rate=0.2)


def peer_grid(title, scorings, alphabets, quick):
    """Side-by-side GCUPS of local pair scores against parasail's striped
    kernels. `scorings` maps a label to (ours(q, t) -> score, ours at the
    16-bit road alone or None, parasail matrix maker(alphabet), open, extend);
    `alphabets` maps a name to its letters (bytes)."""
    from timing import best_times
    try:
        import parasail
    except ImportError:
        print("parasail not installed: peer columns are skipped")
        parasail = None
    rng = np.random.default_rng(38)
    rounds = 5 if quick else 25
    print(title)
    print(f"{'alphabet':8} {'pair':8} {'length':>6} {'scoring':24} {'ours':>6} {'sw_8':>6} {'sat':>6} {'sw_16':>6} "
          f"{'ours16':>6} {'score':>6} {'ratio':>6} {'/16':>6}")
    for alphabet_name, alphabet in alphabets.items():
        for length in (1000, 300):
            for relation in ("random", "related"):
                query = random_text(rng, alphabet, length)
                target = (random_text(rng, alphabet, length) if relation == "random"
                          else related(rng, query, alphabet))
                cells = len(query) * len(target)
                # Short pairs repeat within one timed call, so call overhead
                # and timer resolution stay small beside the work.
                repeat = max(1, int(2e6 // cells))
                q_text, t_text = query.decode(), target.decode()
                for label, (ours, ours16, peer_matrix, gap_open, gap_extend) in scorings.items():
                    score = ours(query, target)
                    fns = [lambda: ours(query, target)]
                    names = ["ours"]
                    if ours16 is not None:
                        assert ours16(query, target) == score
                        fns.append(lambda: ours16(query, target))
                        names.append("ours16")
                    narrow_exact = False
                    if parasail is not None:
                        matrix = peer_matrix(parasail, alphabet)
                        sat = parasail.sw_striped_sat(q_text, t_text, gap_open, gap_extend, matrix)
                        assert sat.score == score, (label, sat.score, score)
                        narrow = parasail.sw_striped_8(q_text, t_text, gap_open, gap_extend, matrix)
                        narrow_exact = not narrow.saturated
                        if narrow_exact:
                            assert narrow.score == score
                        for name in ("sw_striped_8", "sw_striped_sat", "sw_striped_16"):
                            if name == "sw_striped_8" and not narrow_exact:
                                continue
                            fn = getattr(parasail, name)
                            fns.append(lambda fn=fn, m=matrix: fn(q_text, t_text, gap_open, gap_extend, m))
                            names.append(name)
                    repeated = [lambda fn=fn: [fn() for _ in range(repeat)] for fn in fns]
                    times = dict(zip(names, best_times(repeated, rounds)))
                    rate = {name: cells * repeat / t / 1e9 for name, t in times.items()}
                    peers = [rate[n] for n in ("sw_striped_8", "sw_striped_sat") if n in rate]

                    def cell(name):
                        return f"{rate[name]:6.2f}" if name in rate else f"{'-':>6}"
                    ratio = f"{rate['ours'] / max(peers):6.2f}" if peers else f"{'-':>6}"
                    wide = f"{rate['ours'] / rate['ours16']:6.2f}" if "ours16" in rate else f"{'-':>6}"
                    print(f"{alphabet_name:8} {relation:8} {length:6} {label:24} {cell('ours')} "
                          f"{cell('sw_striped_8')} {cell('sw_striped_sat')} {cell('sw_striped_16')} "
                          f"{cell('ours16')} {score:6} {ratio} {wide}", flush=True)


def peers(args):
    def scoring(match, mismatch, gap_open, gap_extend):
        kw = dict(match_score=match, mismatch_score=mismatch)
        if gap_open == gap_extend:
            kw["gap_score"] = gap_open
        else:
            kw.update(gap_open_score=gap_open, gap_extend_score=gap_extend)
        return (lambda q, t: _avx2.smith_waterman_score(q, t, **kw),
                lambda q, t: _avx2.smith_waterman_score(q, t, width=16, **kw),
                lambda parasail, alphabet: parasail.matrix_create(alphabet.decode(), match, mismatch),
                -gap_open, -gap_extend)

    scorings = {
        "2/-3 linear -2": scoring(2, -3, -2, -2),
        "2/-3 affine -5/-2": scoring(2, -3, -5, -2),
    }
    peer_grid("smith_waterman_score, match/mismatch scores, GCUPS", scorings,
              {"protein": PROTEIN, "DNA": DNA}, args.quick)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quick", action="store_true", help="shorter timings, no 10,000-symbol pairs")
    parser.add_argument("--peers", action="store_true", help="local pair scores against parasail, one core")
    args = parser.parse_args()
    if args.peers:
        peers(args)
        return
    min_time = 0.05 if args.quick else 0.3
    lengths = [100, 1000] if args.quick else [100, 1000, 10000]
    rng = np.random.default_rng(1)

    gap_models = {
        "linear": dict(match_score=2, mismatch_score=-1, gap_score=-2),
        "affine": dict(match_score=2, mismatch_score=-1, gap_open_score=-5, gap_extend_score=-1),
        "affx": dict(match_score=2, mismatch_score=-1, gap_open_score=-1, gap_extend_score=-3),
        "pos": dict(match_score=2, mismatch_score=-1, gap_score=1),
    }
    functions = [("smith_waterman_score", _avx2.smith_waterman_score)]
    if hasattr(_avx2, "needleman_wunsch_score"):
        functions.append(("needleman_wunsch_score", _avx2.needleman_wunsch_score))

    print(f"{'function':24} {'alphabet':8} {'gaps':6} {'length':>6} {'width':>5} {'GCUPS':>8}")
    for name, fn in functions:
        for alphabet_name, alphabet in (("DNA", DNA), ("protein", PROTEIN)):
            for gaps, scores in gap_models.items():
                # 8-bit lanes: the longest pair whose bound stays within 127.
                query = random_text(rng, alphabet, 60)
                target = mutate(rng, query, alphabet)[:60]
                unit = {k: (1 if v > 0 else -1) for k, v in scores.items()}
                if gaps == "affine":
                    unit["gap_open_score"], unit["gap_extend_score"] = -1, 0
                elif gaps == "affx":
                    unit["gap_open_score"], unit["gap_extend_score"] = 0, -1
                call = lambda q, t, kw=unit: fn(q, t, width=8, **kw)  # noqa: E731
                print(f"{name:24} {alphabet_name:8} {gaps:6} {60:6} {8:5} {gcups(call, query, target, min_time):8.2f}")
                for length in lengths:
                    query = random_text(rng, alphabet, length)
                    target = mutate(rng, query, alphabet)
                    bound = (len(query) + len(target)) * max(abs(v) for v in scores.values())
                    for width in (16, 32, 64):
                        if bound >= 1 << (width - 1):
                            continue  # the pair's score bound needs wider lanes
                        call = lambda q, t, w=width, kw=scores: fn(q, t, width=w, **kw)  # noqa: E731
                        print(f"{name:24} {alphabet_name:8} {gaps:6} {length:6} {width:5} "
                              f"{gcups(call, query, target, min_time):8.2f}")

    # The fixed-length kernels: a 1024-symbol query, non-positive linear gap.
    for alphabet_name, alphabet in (("DNA", DNA), ("protein", PROTEIN)):
        query = random_text(rng, alphabet, 1024)
        target = mutate(rng, query, alphabet)
        for width in (16, 32):
            call = lambda q, t, w=width: _avx2.smith_waterman_score(q, t, gap_score=-2, width=w)  # noqa: E731
            print(f"{'smith_waterman (fixed)':24} {alphabet_name:8} {'linear':6} {1024:6} {width:5} "
                  f"{gcups(call, query, target, min_time):8.2f}")


if __name__ == "__main__":
    main()
