"""Throughput of alignments with traceback, in alignments per second, for
1,000 x 1,000 pairs (and GCUPS beside it).

    PYTHONPATH=build/dev/python python bench/bench_traceback.py [--quick]

Scenarios: "similar" is a target mutated from the query (15% edits), so the
affine band holds the optimum ("banded"); "shifted" is the query rotated by
300 symbols, whose optimum lies far off the diagonal, so the affine band
misses and the full matrix is filled ("full"). Linear local requests with
a gap of 0 or less take the score-first striped traceback; global linear
requests and positive gaps the full-matrix engine. Each figure is the best of
several timed rounds.

    PYTHONPATH=build/dev/python $PEER_PYTHON bench/bench_traceback.py --peer [--quick]

With --peer: every path, path-info and CIGAR function side by side with the
scan and striped traceback kernels of parasail (16-bit lanes, its CIGAR or
traceback reader, the faster kernel of the two counting), on DNA pairs at
10% divergence of 1,000 and 5,000 symbols, linear and affine. Rounds are
interleaved and each figure is the best call of all rounds; "x peer" is the
peer's time over ours. Without parasail the peer columns are left out.
"""
import argparse
import os
import time

os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")

import numpy as np  # noqa: E402

from quendril import _avx2  # noqa: E402

DNA = b"ACGT"


def random_text(rng, length):
    return bytes(rng.choice(list(DNA), length).astype(np.uint8))


def mutate(rng, text, rate=0.15):
    out = bytearray()
    for c in text:
        r = rng.random()
        if r < rate / 3:
            continue
        out.append(DNA[rng.integers(4)] if r < 2 * rate / 3 else c)
        if r > 1 - rate / 3:
            out.append(DNA[rng.integers(4)])
    return bytes(out[:len(text)])


def rate(fn, query, target, min_time, rounds=5):
    best = 0.0
    for _ in range(rounds):
        calls, start = 0, time.perf_counter()
        while True:
            fn(query, target)
            calls += 1
            elapsed = time.perf_counter() - start
            if elapsed >= min_time / rounds:
                break
        best = max(best, calls / elapsed)
    return best


# Functions timed against the peer; the peer reads a traceback for the paths
# and a CIGAR for everything else.
PEER_FUNCTIONS = ["smith_waterman_path", "smith_waterman_path_info", "smith_waterman_cigar",
                  "smith_waterman_trace_cigar", "smith_waterman_trade_cigar", "_smith_waterman_affine_checkpointed_cigar",
                  "needleman_wunsch_path", "needleman_wunsch_path_info", "needleman_wunsch_cigar",
                  "needleman_wunsch_trace_cigar", "needleman_wunsch_trade_cigar",
                  "_needleman_wunsch_affine_checkpointed_cigar"]
PEER_MODELS = {"linear": (2, -3, 4, 4), "affine": (2, -3, 5, 2)}  # match, mismatch, open and extend penalties


def best_call(fn, store, key):
    start = time.perf_counter()
    fn()
    elapsed = time.perf_counter() - start
    store[key] = min(store.get(key, float("inf")), elapsed)


def peer_main(args):
    try:
        import parasail
    except ImportError:
        parasail = None
        print("parasail is not installed here: peer columns left out")
    rng = np.random.default_rng(11)
    lengths = [1000] if args.quick else [1000, 5000]
    print(f"{'function':44} {'gaps':7} {'n':>5} {'ms':>9} {'GCUPS':>7} {'peer ms':>9} {'x peer':>7}")
    for n in lengths:
        query = random_text(rng, n)
        target = mutate(rng, query, 0.10)
        qs, ts = query.decode(), target.decode()
        rounds = 7 if n <= 1000 else 3
        for model, (match, mismatch, open_, extend) in PEER_MODELS.items():
            scores = dict(match_score=match, mismatch_score=mismatch, gap_open_score=-open_,
                          gap_extend_score=-extend)
            calls = {}
            for name in PEER_FUNCTIONS:
                calls[name] = (lambda f=getattr(_avx2, name): f(query, target, **scores))
            if parasail is not None:
                matrix = parasail.matrix_create("ACGT", match, mismatch)
                for kind in ("scan", "striped"):
                    for mode in ("sw", "nw"):
                        kernel = getattr(parasail, f"{mode}_trace_{kind}_16")
                        calls[f"peer {mode} {kind} cigar"] = (
                            lambda k=kernel: k(qs, ts, open_, extend, matrix).get_cigar().decode)
                        calls[f"peer {mode} {kind} traceback"] = (
                            lambda k=kernel: k(qs, ts, open_, extend, matrix).get_traceback().comp)
            best = {}
            for _ in range(rounds):
                for key, fn in calls.items():
                    best_call(fn, best, key)
            for name in PEER_FUNCTIONS:
                ours = best[name]
                mode = "sw" if "smith" in name else "nw"
                reader = "traceback" if name.endswith("_path") else "cigar"
                line = f"{name:44} {model:7} {n:5} {ours * 1e3:9.2f} {n * len(target) / ours / 1e9:7.2f}"
                if parasail is not None:
                    peer = min(best[f"peer {mode} {kind} {reader}"] for kind in ("scan", "striped"))
                    line += f" {peer * 1e3:9.2f} {peer / ours:7.2f}"
                print(line, flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--length", type=int, default=1000)
    parser.add_argument("--peer", action="store_true")
    args = parser.parse_args()
    if args.peer:
        peer_main(args)
        return
    min_time = 0.1 if args.quick else 0.5
    rng = np.random.default_rng(3)
    n = args.length
    query = random_text(rng, n)
    pairs = {"similar": (query, mutate(rng, query)), "shifted": (query, query[n * 3 // 10:] + query[:n * 3 // 10])}
    models = {
        "linear": dict(match_score=2, mismatch_score=-1, gap_score=-2),
        "pos": dict(match_score=2, mismatch_score=-1, gap_score=1),
        "affine": dict(match_score=2, mismatch_score=-1, gap_open_score=-5, gap_extend_score=-1),
    }
    functions = ["smith_waterman_path_info", "smith_waterman_cigar", "smith_waterman_path",
                 "needleman_wunsch_path_info", "needleman_wunsch_cigar", "needleman_wunsch_path"]
    print(f"{'function':30} {'gaps':7} {'pair':10} {'aln/s':>10} {'GCUPS':>7}")
    for name in functions:
        fn = getattr(_avx2, name)
        for model, scores in models.items():
            for label, (q, t) in pairs.items():
                call = lambda a, b: fn(a, b, **scores)  # noqa: E731
                try:
                    call(q, t)
                except NotImplementedError:
                    continue
                per_second = rate(call, q, t, min_time)
                print(f"{name:30} {model:7} {label:10} {per_second:10.1f} {per_second * len(q) * len(t) / 1e9:7.3f}")


if __name__ == "__main__":
    main()
