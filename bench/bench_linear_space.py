"""Time and peak memory of the linear-space CIGAR engines against the score
alone, on long pairs.

    PYTHONPATH=build/dev/python python bench/bench_linear_space.py [--quick]

Each scenario runs in a fresh subprocess, so that its peak resident set size
(resource.getrusage) belongs to that call alone: "rss" is the peak after the
call, "extra" the growth over the peak before it (inputs made, module
loaded). The global linear CIGAR is reached through needleman_wunsch_cigar
where the module has it, else through the test probe of a developer build.
Times are the best of a few calls; "x score" is the CIGAR's time over the
score's on the same pair.
"""
import argparse
import json
import os
import subprocess
import sys

CHILD = r"""
import json, resource, sys, time
import numpy as np
from quendril import _avx2

name, length, kind, scores, rounds = json.loads(sys.argv[1])
rng = np.random.default_rng(7)
alphabet = np.frombuffer(b"ACGT", dtype=np.uint8)
query = bytes(rng.choice(alphabet, length))
if kind == "similar":
    target = bytearray(query)
    for k in rng.integers(0, length, length // 7):
        target[k] = alphabet[rng.integers(4)]
    target = bytes(target)
else:
    target = bytes(rng.choice(alphabet, length))

if name == "nw_linear_cigar":
    if hasattr(_avx2, "needleman_wunsch_cigar"):
        fn = lambda q, t: _avx2.needleman_wunsch_cigar(q, t, **scores)
    else:
        try:
            from quendril import _linear_space_probe as probe
        except ImportError:
            print("null")
            sys.exit(0)
        width = 16 if (len(query) + len(target)) * max(map(abs, scores.values())) < 32768 else 32
        fn = lambda q, t: probe.nw_linear_cigar(width, q, t, scores["match_score"], scores["mismatch_score"],
                                                scores["gap_score"])
else:
    fn = lambda q, t, f=getattr(_avx2, name): f(q, t, **scores)

before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
best = float("inf")
for _ in range(rounds):
    start = time.perf_counter()
    result = fn(query, target)
    best = min(best, time.perf_counter() - start)
after = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
print(json.dumps([best, before, after, len(str(result))]))
"""


def run(name, length, kind, scores, rounds):
    env = dict(os.environ, OPENBLAS_NUM_THREADS="1")
    out = subprocess.run([sys.executable, "-c", CHILD, json.dumps([name, length, kind, scores, rounds])],
                         check=True, capture_output=True, text=True, env=env).stdout
    return json.loads(out)  # None: the function is not reachable from this build


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--quick", action="store_true", help="5,000-symbol pairs instead of 20,000")
    args = parser.parse_args()
    big = 5000 if args.quick else 20000
    mid = 2000 if args.quick else 5000
    linear = dict(match_score=2, mismatch_score=-1, gap_score=-1)
    affine = dict(match_score=2, mismatch_score=-1, gap_open_score=-3, gap_extend_score=-1)
    scenarios = [
        # (label, CIGAR function, score function, length, scores)
        ("global linear", "nw_linear_cigar", "needleman_wunsch_score", big, linear),
        ("trade (local linear)", "smith_waterman_trade_cigar", "smith_waterman_score", mid, linear),
        ("checkpointed local", "_smith_waterman_affine_checkpointed_cigar", "smith_waterman_score", mid, affine),
        ("checkpointed global", "_needleman_wunsch_affine_checkpointed_cigar", "needleman_wunsch_score", mid,
         affine),
    ]
    print(f"{'scenario':22} {'pair':8} {'length':>6} {'seconds':>8} {'score s':>8} {'x score':>7} "
          f"{'MCUPS':>7} {'rss MB':>7} {'extra MB':>8}")
    for label, cigar_fn, score_fn, length, scores in scenarios:
        for kind in ("similar", "random"):
            rounds = 3 if length * length <= 25_000_000 else 2
            measured = run(cigar_fn, length, kind, scores, rounds)
            if measured is None:
                print(f"{label:22} {kind:8} {length:6} skipped: no global linear CIGAR in this build")
                continue
            seconds, before, after, _ = measured
            score_seconds = run(score_fn, length, kind, scores, 3)[0]
            print(f"{label:22} {kind:8} {length:6} {seconds:8.3f} {score_seconds:8.3f} "
                  f"{seconds / score_seconds:7.1f} {length * length / seconds / 1e6:7.0f} "
                  f"{after / 1024:7.1f} {(after - before) / 1024:8.1f}")


if __name__ == "__main__":
    main()
