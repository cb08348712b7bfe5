"""The all-pairs runtime: cdist, cdist_top_k, cdist_above_threshold and its
iterator, and scorer resolution. Rows are checked against the batch functions,
the top-k and threshold forms against the cdist matrix."""
import enum
import gc
import os
import random
import subprocess
import sys
import textwrap
import threading
import time
from collections import Counter

import numpy as np
import pytest

from conftest import avx2_only

@pytest.fixture
def avx2(module):
    """The module under test where it scores all pairs; the portable module's
    refusals are tested in test_swar.py."""
    avx2_only(module, "the portable module's all-pairs functions refuse")
    return module


BATCH = {
    0: "levenshtein_scores",
    1: "levenshtein_normalized_scores",
    2: "damerau_levenshtein_scores",
    3: "damerau_levenshtein_normalized_scores",
    4: "hamming_scores",
    5: "hamming_normalized_scores",
    6: "jaro_similarities",
    7: "jaro_winkler_similarities",
    8: "indel_scores",
    9: "indel_normalized_scores",
    10: "true_damerau_levenshtein_scores",
    11: "true_damerau_levenshtein_normalized_scores",
}
DISTANCES = (0, 2, 4, 8, 10)
SIMILARITIES = (1, 3, 5, 6, 7, 9, 11)
JW = dict(prefix_weight=0.15, prefix_threshold=0.6, prefix_cap=3)


class Scorer(enum.IntEnum):
    LEVENSHTEIN = 0
    JARO = 6


def task_count():
    return len(os.listdir("/proc/self/task"))


def tasks_after_release(before, timeout=5.0):
    """The thread count once joined workers have left the task list (a thread
    that another library ends meanwhile only lowers it)."""
    deadline = time.monotonic() + timeout
    while task_count() > before and time.monotonic() < deadline:
        time.sleep(0.01)
    return task_count()


def words(seed, n, lengths=(0, 1, 3, 6, 9, 15, 30, 64, 65, 80), alphabet="abcd"):
    rng = random.Random(seed)
    out = []
    for _ in range(n):
        length = rng.choice(lengths)
        out.append("".join(rng.choice(alphabet) for _ in range(length)))
    return out


def unique_words(seed, n, **kwargs):
    return list(dict.fromkeys(words(seed, n * 3, **kwargs)))[:n]


def inputs_for(scorer, seed, nq, nt):
    if scorer in (4, 5):  # Hamming: equal lengths
        return words(seed, nq, lengths=(7,)), words(seed + 1, nt, lengths=(7,))
    return words(seed, nq), words(seed + 1, nt)


def batch_row(avx2, scorer, query, targets, **jw):
    fn = getattr(avx2, BATCH[scorer])
    return np.asarray(fn(query, targets, **jw) if scorer == 7 else fn(query, targets))


class Recorder:
    """A tqdm stand-in that records its calls and the threads making them."""

    instances = []

    def __init__(self, total):
        self.total = total
        self.updates = []
        self.closes = 0
        self.threads = set()
        Recorder.instances.append(self)

    def update(self, n):
        self.threads.add(threading.get_ident())
        self.updates.append(n)

    def close(self):
        self.threads.add(threading.get_ident())
        self.closes += 1


def recorder():
    Recorder.instances = []

    def make(total):
        return Recorder(total)

    return make


# --- cdist ------------------------------------------------------------------


@pytest.mark.parametrize("scorer", range(12))
@pytest.mark.parametrize("cpu_count", [1, 3])
def test_cdist_rows_equal_batch_functions(avx2, scorer, cpu_count):
    queries, targets = inputs_for(scorer, scorer, 12, 30)
    jw = JW if scorer == 7 else {}
    m = avx2.cdist(queries, targets, scorer=scorer, cpu_count=cpu_count, **jw)
    assert m.dtype == (np.int64 if scorer in DISTANCES else np.float64)
    assert m.shape == (12, 30) and m.flags.c_contiguous
    for i, q in enumerate(queries):
        np.testing.assert_array_equal(m[i], batch_row(avx2, scorer, q, targets, **jw))


@pytest.mark.parametrize("scorer", range(12))
@pytest.mark.parametrize("cpu_count", [1, 2])
def test_cdist_symmetric_mirrors_and_presets_the_diagonal(avx2, scorer, cpu_count):
    items, _ = inputs_for(scorer, 40 + scorer, 23, 0)
    jw = JW if scorer == 7 else {}
    m = avx2.cdist(items, items, scorer=scorer, cpu_count=cpu_count, **jw)
    full = avx2.cdist(items, list(items), scorer=scorer, **jw)
    off = ~np.eye(len(items), dtype=bool)
    np.testing.assert_array_equal(m[off], full[off])
    np.testing.assert_array_equal(m, m.T)
    assert (np.diag(m) == (0 if scorer in DISTANCES else 1.0)).all()


def test_cdist_long_items_and_input_kinds(avx2):
    rng = random.Random(5)
    items = ["".join(rng.choice("ab") for _ in range(n)) for n in (63, 64, 65, 129, 200, 256, 0)]
    mixed = [s.encode() if i % 2 else s for i, s in enumerate(items)] + ["\xe9t\xe9"]
    for scorer in range(12):
        if scorer in (4, 5):
            continue
        m = avx2.cdist(mixed, items, scorer=scorer, cpu_count=2)
        for i, q in enumerate(mixed):
            np.testing.assert_array_equal(m[i], batch_row(avx2, scorer, q, items), err_msg=f"{scorer} {i}")


PACKED = (0, 1, 2, 3, 6, 7, 8, 9)  # scorers whose short queries share lane words


@pytest.mark.parametrize("scorer", PACKED)
@pytest.mark.parametrize("alphabet", [b"ab", bytes([0, 1, 128, 255]), bytes(range(256))])
@pytest.mark.parametrize("symmetric", [False, True])
def test_cdist_short_queries_share_lanes(avx2, scorer, alphabet, symmetric):
    # Queries at each segment-width edge (8, 16, 32, 64 bytes), mixed in every
    # block; targets up to 256 bytes, where an 8-bit counter wraps and a Jaro
    # window outgrows an 8-bit segment.
    rng = random.Random(len(alphabet) + symmetric)
    lengths = [0, 1, 2, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 200, 255, 256]
    queries = [bytes(rng.choice(alphabet) for _ in range(rng.choice(lengths))) for _ in range(45)]
    targets = queries if symmetric else [bytes(rng.choice(alphabet) for _ in range(rng.choice(lengths)))
                                         for _ in range(37)]
    jw = JW if scorer == 7 else {}
    m = avx2.cdist(queries, targets, scorer=scorer, cpu_count=4, **jw)
    np.testing.assert_array_equal(m, avx2.cdist(queries, targets, scorer=scorer, cpu_count=1, **jw))
    for i, query in enumerate(queries):
        expected = batch_row(avx2, scorer, query, targets, **jw)
        if symmetric:
            expected[i] = 0 if scorer in DISTANCES else 1.0
        np.testing.assert_array_equal(m[i], expected, err_msg=f"query {i} of length {len(query)}")


@pytest.mark.parametrize("length", [1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 64, 65])
def test_cdist_hamming_queries_share_lanes(avx2, length):
    rng = random.Random(length)
    queries = ["".join(rng.choice("abc") for _ in range(length)) for _ in range(70)]
    targets = ["".join(rng.choice("abc") for _ in range(length)) for _ in range(20)]
    for scorer in (4, 5):
        for cpu_count in (1, 4):
            m = avx2.cdist(queries, targets, scorer=scorer, cpu_count=cpu_count)
            for i, query in enumerate(queries):
                np.testing.assert_array_equal(m[i], batch_row(avx2, scorer, query, targets))


@pytest.mark.parametrize("scorer", PACKED + (4, 5))
@pytest.mark.parametrize("nq", [1, 5, 9, 33])
def test_cdist_packed_blocks_of_four_targets(avx2, scorer, nq):
    # Results leave the kernels four targets at a time, one vector per query
    # row: every count of targets left over, and blocks of queries that fill
    # neither a vector nor a group of eight.
    jw = JW if scorer == 7 else {}
    for nt in (8, 9, 10, 11):
        if scorer in (4, 5):
            queries, targets = words(nq + nt, nq, lengths=(5,)), words(nt, nt, lengths=(5,))
        else:
            queries, targets = words(nq + nt, nq, lengths=(1, 7, 9, 15)), words(nt, nt, lengths=(0, 1, 8, 64, 65))
        m = avx2.cdist(queries, targets, scorer=scorer, cpu_count=1, **jw)
        for i, query in enumerate(queries):
            np.testing.assert_array_equal(m[i], batch_row(avx2, scorer, query, targets, **jw))


@pytest.mark.parametrize("scorer", PACKED)
def test_cdist_symmetric_packed_bands(avx2, scorer):
    # Bands far into the items score only the targets after their first row.
    items = words(77, 1300, lengths=(0, 3, 8, 9, 16, 17, 32, 40))
    m = avx2.cdist(items, items, scorer=scorer, cpu_count=3)
    full = avx2.cdist(items, list(items), scorer=scorer)
    off = ~np.eye(len(items), dtype=bool)
    np.testing.assert_array_equal(m[off], full[off])
    np.testing.assert_array_equal(full[1299], batch_row(avx2, scorer, items[1299], items))


def resident_bytes():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def sanitizer_allocator():
    """AddressSanitizer's allocator holds freed pages in quarantine and maps
    them back on its own schedule: resident memory says nothing there."""
    with open("/proc/self/maps") as f:
        return "libasan" in f.read()


@pytest.mark.skipif(not sys.platform.startswith("linux"), reason="reads /proc")
@pytest.mark.parametrize("scorer", [0, 9])
@pytest.mark.parametrize("symmetric", [False, True])
def test_cdist_large_matrix_across_threads(avx2, scorer, symmetric):
    # Over 64 MiB of cells: the matrix has a mapping of its own, written by
    # the workers row block by row block and returned by several threads.
    queries = words(scorer, 2900, lengths=(0, 2, 5, 9, 14, 17, 33, 70))
    targets = queries if symmetric else words(scorer + 1, 2900, lengths=(0, 3, 8, 15, 16, 40))
    one = avx2.cdist(queries, targets, scorer=scorer, cpu_count=1)
    gc.collect()
    before = resident_bytes()
    four = avx2.cdist(queries, targets, scorer=scorer, cpu_count=4)
    np.testing.assert_array_equal(four, one)
    for i in (0, 1, 1449, 2899):
        expected = batch_row(avx2, scorer, queries[i], targets)
        if symmetric:
            expected[i] = 0 if scorer in DISTANCES else 1.0
        np.testing.assert_array_equal(four[i], expected, err_msg=f"row {i}")
    if sanitizer_allocator():
        return
    held = resident_bytes()
    assert held - before > 0.9 * four.nbytes
    del four
    assert held - resident_bytes() > 0.9 * one.nbytes


def test_cdist_edge_shapes(avx2):
    make = recorder()
    m = avx2.cdist([], ["a", "b"], scorer=1, tqdm=make)
    assert m.shape == (0, 2)
    (bar,) = Recorder.instances
    assert (bar.total, bar.updates, bar.closes) == (0, [], 1)
    make = recorder()
    m = avx2.cdist(["a", "b"], [], scorer=0, tqdm=make, cpu_count=2)
    assert m.shape == (2, 0) and m.dtype == np.int64
    assert Recorder.instances[0].updates == []
    assert avx2.cdist([], [], scorer=0).shape == (0, 0)
    assert avx2.cdist(["ab"], ["ab"], scorer=0, cpu_count=0).tolist() == [[0]]


def test_cdist_symmetric_progress_total(avx2):
    items = ["ab", "abc", ""]
    make = recorder()
    m = avx2.cdist(items, items, scorer=1, tqdm=make, cpu_count=4)
    (bar,) = Recorder.instances
    assert bar.total == 11 and sum(bar.updates) == 11 and bar.closes == 1
    assert m[0, 1] == m[1, 0] and m[2, 2] == 1.0
    make = recorder()
    avx2.cdist(["", "abc"], ["ab", ""], scorer=0, tqdm=make)
    assert Recorder.instances[0].total == 12


# --- progress ---------------------------------------------------------------


def run_all_pairs(avx2, name, queries, targets, **kw):
    if name == "cdist":
        return avx2.cdist(queries, targets, scorer=1, **kw)
    if name == "cdist_top_k":
        return avx2.cdist_top_k(queries, targets, scorer=1, k=5, **kw)
    it = avx2.cdist_above_threshold(queries, targets, scorer=1, threshold=0.5, **kw)
    out = list(it)
    del it
    gc.collect()
    return out


@pytest.mark.parametrize("name", ["cdist", "cdist_top_k", "cdist_above_threshold"])
@pytest.mark.parametrize("cpu_count", [1, 4])
@pytest.mark.parametrize("symmetric", [False, True])
def test_progress_sums_to_total_on_the_calling_thread(avx2, name, cpu_count, symmetric):
    queries = words(1, 40)
    targets = queries if symmetric else words(2, 25)
    make = recorder()
    run_all_pairs(avx2, name, queries, targets, tqdm=make, cpu_count=cpu_count)
    (bar,) = Recorder.instances
    assert sum(bar.updates) == bar.total > 0
    assert all(n > 0 for n in bar.updates)
    assert bar.closes == 1
    assert bar.threads == {threading.get_ident()}


@pytest.mark.parametrize("name", ["cdist", "cdist_top_k", "cdist_above_threshold"])
def test_tqdm_returning_none_gets_no_calls(avx2, name):
    calls = []

    def tqdm(total):
        calls.append(total)

    run_all_pairs(avx2, name, words(3, 5), words(4, 5), tqdm=tqdm, cpu_count=2)
    assert len(calls) == 1


class FailingUpdate(Recorder):
    def update(self, n):
        super().update(n)
        raise KeyError("update")


@pytest.mark.parametrize("name", ["cdist", "cdist_top_k"])
@pytest.mark.parametrize("cpu_count", [1, 3])
def test_failing_update_propagates_without_close(avx2, name, cpu_count):
    bars = []

    def make(total):
        bars.append(FailingUpdate(total))
        return bars[-1]

    with pytest.raises(KeyError, match="update"):
        run_all_pairs(avx2, name, words(5, 20), words(6, 20), tqdm=make, cpu_count=cpu_count)
    assert bars[0].closes == 0 and len(bars[0].updates) == 1


# --- scorer resolution and input rules --------------------------------------


def test_scorer_resolution(avx2):
    q, t = ["martha", "ab"], ["marhta", "ba", ""]
    jaro = avx2.cdist(q, t, scorer=6)
    for scorer in (Scorer.JARO, 6, avx2.jaro_similarities):
        np.testing.assert_array_equal(avx2.cdist(q, t, scorer=scorer), jaro)
    np.testing.assert_array_equal(avx2.cdist(q, t, scorer=True), avx2.cdist(q, t, scorer=1))
    assert avx2.cdist(q, t, scorer=Scorer.LEVENSHTEIN).dtype == np.int64

    def mine(query, targets):
        raise AssertionError("a registered scorer is never called")

    assert avx2._register_scorer(mine, 3) is None
    np.testing.assert_array_equal(avx2.cdist(q, t, scorer=mine), avx2.cdist(q, t, scorer=3))
    avx2._register_scorer(mine, 9)
    assert avx2.cdist_top_k(q, t, scorer=mine, k=1)[0][0] == avx2.cdist(q, t, scorer=9).max()


@pytest.mark.parametrize("name, message", [
    ("cdist", "cdist scorer must be a Scorer enum value or a known quendril scoring function "
              "(e.g. quendril.levenshtein_scores)."),
    ("cdist_top_k", "cdist_top_k scorer must be a normalized Scorer enum value or a known quendril scoring "
                    "function."),
    ("cdist_above_threshold", "cdist_above_threshold scorer must be a normalized Scorer enum value or a known "
                              "quendril scoring function (e.g. quendril.jaro_similarities)."),
])
def test_scorer_refusals(avx2, name, message):
    fn = getattr(avx2, name)
    extra = {"cdist": {}, "cdist_top_k": {"k": 1}, "cdist_above_threshold": {"threshold": 0.5}}[name]
    for scorer in (1.0, "JARO", lambda a, b: 0):
        with pytest.raises(ValueError) as info:
            fn(["a"], ["b"], scorer=scorer, **extra)
        assert str(info.value) == message
    with pytest.raises(RuntimeError, match="^std::bad_cast$"):
        fn(["a"], ["b"], scorer=2**40, **extra)

    def bogus(a, b):
        pass

    avx2._register_scorer(bogus, 42)
    for scorer in (bogus, -1, 0):
        if name == "cdist":
            if scorer == 0:
                continue
            with pytest.raises(RuntimeError) as info:
                fn(["a"], ["b"], scorer=scorer)
            assert str(info.value) == f"cdist: unexpected double-valued scorer ({42 if scorer is bogus else -1})"
        else:
            with pytest.raises(ValueError) as info:
                fn(5, 5, scorer=scorer, **extra)  # the scorer kind is tested before the inputs
            assert str(info.value) == (f"{name} requires a normalized (similarity) scorer that returns a float "
                                       "in [0, 1].")


NOT_BYTES = {
    "cdist": ("cdist currently requires all queries to be byte-compatible (bytes / 1-byte unicode). Wider "
              "unicode is not yet supported.",
              "cdist currently requires all targets to be byte-compatible (bytes / 1-byte unicode). Wider "
              "unicode is not yet supported."),
    "cdist_top_k": ("cdist_top_k currently requires byte-compatible inputs (bytes / 1-byte unicode). Wider "
                    "unicode is not yet supported.",) * 2,
    "cdist_above_threshold": ("cdist_above_threshold currently requires byte-compatible inputs (bytes / 1-byte "
                              "unicode). Wider unicode is not yet supported.",) * 2,
}
TOO_LONG = {
    "cdist": ("cdist: query {} has length {}, above the SIMD cap of 256",
              "cdist: target {} has length {}, above the SIMD cap of 256"),
    "cdist_top_k": ("cdist_top_k: query {} length {} > SIMD cap 256",
                    "cdist_top_k: target {} length {} > SIMD cap 256"),
    "cdist_above_threshold": ("cdist_above_threshold: query {} length {} > SIMD cap 256",
                              "cdist_above_threshold: target {} length {} > SIMD cap 256"),
}
HAMMING = {
    "cdist": ("Hamming requires equal-length inputs (query 0 has length {}, query {} has length {})",
              "Hamming requires equal-length inputs (query 0 has length {}, target {} has length {})"),
    "cdist_top_k": ("Hamming requires equal-length inputs (query 0 length {}, query {} length {})",
                    "Hamming requires equal-length inputs (query 0 length {}, target {} length {})"),
}
HAMMING["cdist_above_threshold"] = HAMMING["cdist_top_k"]


@pytest.mark.parametrize("name", ["cdist", "cdist_top_k", "cdist_above_threshold"])
def test_input_rules(avx2, name):
    extra = {"cdist": {}, "cdist_top_k": {"k": 1}, "cdist_above_threshold": {"threshold": 0.5}}[name]
    fn = getattr(avx2, name)

    def fails(kind, message, queries, targets, scorer=1):
        with pytest.raises(kind) as info:
            fn(queries, targets, scorer=scorer, tqdm=lambda total: pytest.fail("tqdm before the checks"), **extra)
        assert str(info.value) == message

    q_msg, t_msg = NOT_BYTES[name]
    for bad in (["abc", "\u0100"], ["a", bytearray(b"b")], b"abc", 5, None):
        fails(NotImplementedError, q_msg, bad, ["a"])
        fails(NotImplementedError, t_msg, ["a"], bad)
    fn(["abc", b"abd"], "xy", scorer=1, **extra)  # a str is a sequence of one-letter items
    long_q, long_t = TOO_LONG[name]
    fn(["a" * 256], ["b" * 256], scorer=1, **extra)
    fails(NotImplementedError, long_q.format(1, 257), ["a", "a" * 257], ["a" * 300])
    fails(NotImplementedError, long_t.format(2, 257), ["a"], ["a", "b", b"x" * 257])
    items = ["a", "a" * 257]
    fails(NotImplementedError, long_q.format(1, 257), items, items)
    h_q, h_t = HAMMING[name]
    fails(ValueError, h_t.format(3, 1, 4), ["abc", "abd"], ["abc", "abcd"], scorer=5)
    fails(ValueError, h_q.format(3, 1, 2), ["abc", "ab"], ["abc"], scorer=5)
    fails(ValueError, h_t.format(2, 1, 5), [], ["ab", "abcde"], scorer=5)


def test_binding_conversions(module):
    with pytest.raises(TypeError):
        module.cdist(["a"], ["b"], scorer=1, cpu_count=-1)
    with pytest.raises(TypeError):
        module.cdist_top_k(["a"], ["b"], scorer=1, k=1, reject_duplicates=1)
    with pytest.raises(TypeError):
        module._register_scorer(len, 1.0)
    with pytest.raises(TypeError):
        module._ThresholdIterator()


def test_huge_k_allocates_nothing_big(avx2):
    got = avx2.cdist_top_k(["ab"], ["ab", "ac"], scorer=1, k=2**40, cpu_count=8)
    assert sorted(s for s, _, _ in got) == [0.5, 1.0]
    with pytest.raises(ValueError, match="vector::reserve"):
        avx2.cdist_top_k(["ab"], ["ab"], scorer=1, k=2**60)


# --- cdist_top_k ------------------------------------------------------------


def index_of(items):
    return {item: i for i, item in enumerate(items)}


@pytest.mark.parametrize("scorer", SIMILARITIES)
@pytest.mark.parametrize("cpu_count", [1, 4])
@pytest.mark.parametrize("symmetric", [False, True])
def test_top_k_agrees_with_cdist(avx2, scorer, cpu_count, symmetric):
    lengths = (7,) if scorer in (4, 5) else (0, 2, 4, 5, 8, 12, 30, 70)
    queries = unique_words(scorer, 30, lengths=lengths, alphabet="abc")
    targets = queries if symmetric else unique_words(scorer + 50, 40, lengths=lengths, alphabet="abc")
    jw = JW if scorer == 7 else {}
    m = avx2.cdist(queries, targets, scorer=scorer, **jw)
    all_scores = m[~np.eye(len(queries), dtype=bool)] if symmetric else m.ravel()
    qi, ti = index_of(queries), index_of(targets)
    for k in (1, 7, 40):
        got = avx2.cdist_top_k(queries, targets, scorer=scorer, k=k, cpu_count=cpu_count, **jw)
        assert sorted(s for s, _, _ in got) == sorted(all_scores.tolist())[-k:]
        for s, q, t in got:
            assert q is queries[qi[q]] and t is targets[ti[t]]
            assert s == m[qi[q], ti[t]] and not (symmetric and qi[q] == ti[t])


def test_top_k_heap_order_duplicates_and_k_zero(avx2):
    # Jaro of "abcd" with these: 0.5-ish, 1.0, 0.7-ish in target order.
    targets = ["axyz", "abcd", "abcx"]
    got = avx2.cdist_top_k(["abcd"], targets, scorer=6, k=3)
    m = avx2.cdist(["abcd"], targets, scorer=6)[0]
    assert [s for s, _, _ in got] == [m[0], m[1], m[2]]
    assert avx2.cdist_top_k(["abcd"], targets, scorer=6, k=0) == []
    assert avx2.cdist_top_k([], targets, scorer=6, k=3) == []
    items = ["abc", "abc", b"abc", "", ""]
    got = avx2.cdist_top_k(items, list(items), scorer=1, k=100, reject_duplicates=True)
    assert Counter(s for s, _, _ in got) == Counter({0.0: 12, 1.0: 4})
    assert all(q == t == "" for s, q, t in got if s == 1.0)
    assert len(avx2.cdist_top_k(items, items, scorer=1, k=100)) == 20


@pytest.mark.parametrize("weight, cap", [(0.4, 4), (-0.2, 4), (0.3, 10), (float("nan"), 4)])
def test_jaro_winkler_outside_the_bound_prunes_nothing(avx2, weight, cap):
    queries = unique_words(9, 25, lengths=(2, 4, 6, 9, 12), alphabet="ab")
    targets = unique_words(10, 30, lengths=(3, 5, 8, 12), alphabet="ab")
    jw = dict(prefix_weight=weight, prefix_threshold=0.0, prefix_cap=cap)
    m = avx2.cdist(queries, targets, scorer=7, **jw)
    for cpu in (1, 3):
        got = avx2.cdist_top_k(queries, targets, scorer=7, k=10, cpu_count=cpu, **jw)
        expected = sorted(m.ravel().tolist())[-10:]
        if weight != weight:  # NaN scores never enter a full heap
            assert len(got) == 10
        else:
            assert sorted(s for s, _, _ in got) == expected
        if weight == weight:
            threshold = min(float(np.sort(m.ravel())[-15]), 1.0)
            got = avx2.cdist_above_threshold(queries, targets, scorer=7, threshold=threshold, cpu_count=cpu, **jw)
            assert len(list(got)) == int((m >= threshold).sum())


# --- cdist_above_threshold --------------------------------------------------


def threshold_set(items_q, items_t, tuples):
    qi, ti = index_of(items_q), index_of(items_t)
    return Counter((qi[q], ti[t], s) for s, q, t in tuples)


@pytest.mark.parametrize("scorer", SIMILARITIES)
@pytest.mark.parametrize("symmetric", [False, True])
def test_threshold_set_equals_cdist_filtered(avx2, scorer, symmetric):
    lengths = (7,) if scorer in (4, 5) else (0, 2, 4, 5, 8, 12, 30, 70)
    queries = unique_words(scorer + 3, 25, lengths=lengths, alphabet="abc")
    targets = queries if symmetric else unique_words(scorer + 70, 30, lengths=lengths, alphabet="abc")
    jw = JW if scorer == 7 else {}
    m = avx2.cdist(queries, targets, scorer=scorer, **jw)
    for threshold in (0.0, 0.55, 0.8, 1.0):
        got = avx2.cdist_above_threshold(queries, targets, scorer=scorer, threshold=threshold, cpu_count=3, **jw)
        expected = Counter((i, j, m[i, j]) for i in range(len(queries)) for j in range(len(targets))
                           if m[i, j] >= threshold and not (symmetric and i == j))
        assert threshold_set(queries, targets, got) == expected


def test_threshold_argument_checks(avx2):
    for threshold in (-0.1, 1.5, float("nan")):
        with pytest.raises(ValueError, match=r"^threshold must be a float in \[0, 1\]\.$"):
            avx2.cdist_above_threshold(["a"], ["a"], scorer=1, threshold=threshold)
    with pytest.raises(ValueError, match="requires a normalized"):
        avx2.cdist_above_threshold(["a"], ["a"], scorer=0, threshold=7.0)


def test_iterator_protocol_and_close_on_destruction(avx2):
    make = recorder()
    items = words(11, 12)
    it = avx2.cdist_above_threshold(items, items, scorer=1, threshold=0.0, tqdm=make, cpu_count=2)
    assert iter(it) is it
    got = list(it)
    assert len(got) == 12 * 11
    with pytest.raises(StopIteration):
        next(it)
    (bar,) = Recorder.instances
    assert sum(bar.updates) == bar.total and bar.closes == 0
    del it
    gc.collect()
    assert bar.closes == 1
    empty = avx2.cdist_above_threshold([], ["a"], scorer=1, threshold=0.5, tqdm=recorder())
    assert list(empty) == [] and Recorder.instances[0].total == 0


def big_iterator(avx2, **kw):
    items = [f"w{i:04d}" for i in range(120)]
    return avx2.cdist_above_threshold(items, items, scorer=1, threshold=0.0, cpu_count=4, **kw)


@pytest.mark.parametrize("taken", [0, 1, 1023, 1024, 1025])
def test_dropping_the_iterator_stops_the_workers(avx2, taken):
    before = task_count()
    it = big_iterator(avx2)
    for _ in range(taken):
        next(it)
    time.sleep(0.02)  # let the workers fill the queue and block
    start = time.monotonic()
    del it
    gc.collect()
    assert time.monotonic() - start < 5
    assert tasks_after_release(before) <= before


@pytest.mark.parametrize("n_queries, cpu_count", [(3, 64), (1, 0), (300, 10**9)])
def test_worker_count_is_capped(avx2, n_queries, cpu_count):
    # At most one per query, at least one, and never thousands.
    expected = max(1, min(n_queries, cpu_count, max(256, os.cpu_count())))
    before = task_count()
    queries = [f"q{i}" for i in range(n_queries)]
    it = avx2.cdist_above_threshold(queries, ["a"] * 1100, scorer=11, threshold=0.0, cpu_count=cpu_count)
    # One row each (a scorer whose rows are claimed one at a time), and every
    # worker blocks on the full queue, so each stays alive to be counted.
    deadline = time.monotonic() + 5
    while task_count() - before < expected and time.monotonic() < deadline:
        time.sleep(0.01)
    assert task_count() - before == expected
    del it
    gc.collect()
    assert tasks_after_release(before) <= before


def test_concurrent_consumers_get_disjoint_items(avx2):
    it = big_iterator(avx2)
    results = [[] for _ in range(4)]

    def consume(out):
        for item in it:
            out.append((item[1], item[2]))

    threads = [threading.Thread(target=consume, args=(out,)) for out in results]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    merged = [pair for out in results for pair in out]
    assert len(merged) == len(set(merged)) == 120 * 119


def test_failing_update_and_close(avx2):
    class Flaky(Recorder):
        def update(self, n):
            super().update(n)
            if len(self.updates) == 1:
                raise KeyError("first update")

        def close(self):
            super().close()
            raise KeyError("close")

    bars = []
    items = words(12, 10)
    it = avx2.cdist_above_threshold(items, ["a", "b"], scorer=1, threshold=0.0,
                                    tqdm=lambda total: bars.append(Flaky(total)) or bars[-1])
    got = []
    with pytest.raises(KeyError, match="first update"):
        while True:
            got.append(next(it))
    got += list(it)
    assert len(got) == 20
    assert sum(bars[0].updates) == bars[0].total
    del it
    gc.collect()
    assert bars[0].closes == 1


# --- worker failures --------------------------------------------------------

FAILURE_SCRIPT = textwrap.dedent("""
    import resource, sys
    from quendril import _avx2 as q
    name = sys.argv[1]
    targets = ["a"] * 4_000_000
    queries = ["ab", "b"]
    q.cdist(["x"], ["y"], scorer=1, cpu_count=2)  # warm up the allocator
    with open("/proc/self/statm") as f:
        vm = int(f.read().split()[0]) * resource.getpagesize()
    # Room for the snapshots and a thread, not for a worker's per-target scratch.
    resource.setrlimit(resource.RLIMIT_AS, (vm + int(sys.argv[2]) * 2**20, resource.RLIM_INFINITY))
    try:
        if name == "cdist_top_k":
            q.cdist_top_k(queries, targets, scorer=6, k=3, cpu_count=2)
        else:
            list(q.cdist_above_threshold(queries, targets, scorer=6, threshold=0.5, cpu_count=2))
    except (MemoryError, RuntimeError) as exc:
        print(type(exc).__name__)
    else:
        print("no error")
""")


@pytest.mark.skipif("libasan" in os.environ.get("LD_PRELOAD", ""), reason="a sanitizer maps more than the limit")
@pytest.mark.parametrize("name", ["cdist_top_k", "cdist_above_threshold"])
@pytest.mark.parametrize("room_mb", [160, 300])
def test_worker_failure_reaches_the_caller(avx2, name, room_mb):
    # The snapshots take ~128 MB here and each worker's scratch 128 MB: with
    # the first room a thread cannot start (or, for top-k, its call-wide
    # arrays fail first), with the second a started worker runs out of
    # memory. Either way the caller gets the error and nothing hangs.
    env = dict(os.environ)
    proc = subprocess.run([sys.executable, "-c", FAILURE_SCRIPT, name, str(room_mb)], env=env,
                          capture_output=True, text=True, timeout=120)
    assert proc.returncode == 0, proc.stderr[-2000:]
    assert proc.stdout.strip() in ("MemoryError", "RuntimeError"), proc.stdout
