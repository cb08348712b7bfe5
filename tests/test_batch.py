"""Batch edit scoring: the four-lane kernels, the batch and top-k entries,
extract and cdist_top_k_one_query, checked against plain references."""
import random
import types

import pytest
from conftest import avx2_only

from reference import batch as _batch_ref


def _cached(fn):
    """fn with its values kept for hashable arguments: the kernel tests run
    once per backend probe on the same inputs."""
    memo = {}

    def call(*args, **kwargs):
        try:
            key = (args, tuple(sorted(kwargs.items())))
            hash(key)
        except TypeError:
            return fn(*args, **kwargs)
        if key not in memo:
            memo[key] = fn(*args, **kwargs)
        return memo[key]

    return call


ref = types.SimpleNamespace(**{name: getattr(_batch_ref, name) for name in dir(_batch_ref) if not name.startswith("_")})
for _name in ("levenshtein", "osa", "indel", "lcs", "jaro", "jaro_winkler"):
    setattr(ref, _name, _cached(getattr(_batch_ref, _name)))

QUERY_LENGTHS = [0, 1, 2, 5, 63, 64, 65, 127, 128, 129, 191, 192, 193, 255, 256, 257, 300]


def random_bytes(rng, length, alphabet):
    return bytes(rng.choice(alphabet) for _ in range(length))


# Small alphabets make long matches; the wide one includes NUL and high bytes.
ALPHABETS = [b"ab", b"acgt", bytes([0, 1, 128, 255]), bytes(range(256))]


def mutate(rng, seq, edits, alphabet):
    seq = bytearray(seq)
    for _ in range(edits):
        op = rng.randrange(4)
        pos = rng.randrange(len(seq) + 1)
        if op == 0 and pos < len(seq):
            del seq[pos]
        elif op == 1:
            seq.insert(pos, rng.choice(alphabet))
        elif op == 2 and pos < len(seq):
            seq[pos] = rng.choice(alphabet)
        elif pos + 1 < len(seq):
            seq[pos], seq[pos + 1] = seq[pos + 1], seq[pos]
    return bytes(seq)


def target_set(rng, query, alphabet, count=9):
    """Targets of 0, 1, m - 1, m, m + 1 and 300 bytes, near and far from the query."""
    m = len(query)
    lengths = sorted({0, 1, max(m - 1, 0), m, m + 1, 300})
    targets = [random_bytes(rng, n, alphabet) for n in lengths]
    targets += [mutate(rng, query, rng.randrange(1, 6), alphabet) for _ in range(count - len(targets))]
    targets.append(query)
    return targets


@pytest.fixture(scope="module", params=["_batch_probe", "_batch_probe_swar"])
def kernels(request):
    """The four-lane kernels of each backend, called directly."""
    probe = pytest.importorskip(f"quendril.{request.param}", reason="the batch probes are built by developer builds only")
    if not probe.has_avx2():
        pytest.skip("no AVX2 on this machine")
    return probe


# ---------------------------------------------------------------- kernels


@pytest.mark.parametrize("m", QUERY_LENGTHS)
def test_levenshtein_kernel_exact(kernels, m):
    rng = random.Random(m)
    for alphabet in ALPHABETS[:3]:
        query = random_bytes(rng, m, alphabet)
        targets = target_set(rng, query, alphabet)
        out, guard = kernels.levenshtein(query, targets)
        assert out == [ref.levenshtein(query, t) for t in targets]
        assert guard == [-7] * 4


@pytest.mark.parametrize("m", [0, 1, 7, 64, 65, 130, 256, 257])
def test_levenshtein_kernel_cutoffs(kernels, m):
    rng = random.Random(1000 + m)
    query = random_bytes(rng, m, b"abc")
    targets = target_set(rng, query, b"abc", count=14)
    exact = [ref.levenshtein(query, t) for t in targets]
    # Per lane: none (-1), 0, the distance, one below it, and random values.
    cutoffs = [rng.choice([-1, 0, d, max(d - 1, 0), rng.randrange(0, 8)]) for d in exact]
    out, _ = kernels.levenshtein(query, targets, cutoffs)
    expected = [d if not t else ref.clamp(d, c) for d, c, t in zip(exact, cutoffs, targets)]
    if m == 0:
        expected = [ref.clamp(d, c) for d, c in zip(exact, cutoffs)]
    assert out == expected


@pytest.mark.parametrize("m", [320, 449, 512, 513])
def test_kernels_on_wide_queries(kernels, m):
    """Five to eight query words in the vector loop, the scalar path past 512:
    Levenshtein, OSA and Indel distances and per-lane cutoffs on groups of
    mixed lengths."""
    rng = random.Random(3000 + m)
    query = random_bytes(rng, m, b"acgt")
    targets = target_set(rng, query, b"acgt", count=8) + mixed_batch(rng, query, b"acgt", 6)
    exact = [ref.levenshtein(query, t) for t in targets]
    assert kernels.levenshtein(query, targets) == (exact, [-7] * 4)
    cutoffs = [rng.choice([-1, 0, d, max(d - 1, 0), rng.randrange(0, 40)]) for d in exact]
    assert kernels.levenshtein(query, targets, cutoffs)[0] == [
        d if not t else ref.clamp(d, c) for d, c, t in zip(exact, cutoffs, targets)]
    assert kernels.indel(query, targets) == ([ref.indel(query, t) for t in targets], [-7] * 4)
    osa = [ref.osa(query, t) for t in targets]
    assert kernels.osa(query, targets) == (osa, [-7] * 4)
    assert kernels.osa(query, targets, cutoffs)[0] == [
        d if not t else ref.clamp(d, c) for d, c, t in zip(osa, cutoffs, targets)]


def test_levenshtein_kernel_minus_one_cutoff_is_no_cutoff(kernels):
    # A lane with cutoff -1 must not be abandoned (it once came back as 0).
    targets = [b"xyzxyz", b"abcdef", b"", b"abcxyz"]
    out, _ = kernels.levenshtein(b"abcdef", targets, [-1, -1, -1, -1])
    assert out == [6, 0, 6, 3]
    out, _ = kernels.levenshtein(b"abcdef", targets, [-1, 0, 2, 1])
    assert out == [6, 0, 6, 2]


def test_levenshtein_kernel_groups_and_empty_targets(kernels):
    out, guard = kernels.levenshtein(b"abc", [b"", b"", b"", b"", b"abd"])
    assert out == [3, 3, 3, 3, 1] and guard == [-7] * 4
    out, _ = kernels.levenshtein(b"abc", [b"", b"", b"", b""], [0, 0, 0, 0])
    assert out == [3, 3, 3, 3]
    assert kernels.levenshtein(b"abc", [])[0] == []


def test_levenshtein_kernel_long_targets(kernels):
    rng = random.Random(5)
    query = random_bytes(rng, 100, b"ab")
    targets = [random_bytes(rng, n, b"ab") for n in (2000, 3000, 1, 2500, 1800)]
    out, _ = kernels.levenshtein(query, targets)
    assert out == [ref.levenshtein(query, t) for t in targets]


@pytest.mark.parametrize("m", [513, 700, 1025, 2049])
def test_long_query_kernels_with_limits(kernels, m):
    """Queries past the word classes (the run-time word count, then the pair
    kernels) with per-lane limits and cutoffs; targets stay short so that the
    references are quick."""
    rng = random.Random(3000 + m)
    query = random_bytes(rng, m, b"abc")
    targets = [random_bytes(rng, n, b"abc") for n in (0, 1, 5, 40, 70, 90)]
    targets += [mutate(rng, query[:80], 4, b"abc") for _ in range(3)]
    for name in ("osa", "levenshtein"):
        exact = [getattr(ref, name)(query, t) for t in targets]
        out, guard = getattr(kernels, name)(query, targets)
        assert out == exact and guard == [-7] * 4
        limits = [rng.choice([-1, 0, d, max(d - 1, 0), m - 50, m - 100]) for d in exact]
        out, _ = getattr(kernels, name)(query, targets, limits)
        assert out == [d if not t else ref.clamp(d, c) for d, c, t in zip(exact, limits, targets)], name
    out, guard = kernels.indel(query, targets)
    assert out == [ref.indel(query, t) for t in targets] and guard == [-7] * 4


@pytest.mark.parametrize("m", [0, 1, 2, 3, 17, 63, 64, 65, 100, 128, 129, 200])
def test_osa_kernel(kernels, m):
    rng = random.Random(2000 + m)
    for alphabet in ALPHABETS[:3]:
        query = random_bytes(rng, m, alphabet)
        targets = target_set(rng, query, alphabet, count=12)
        exact = [ref.osa(query, t) for t in targets]
        out, guard = kernels.osa(query, targets)
        assert out == exact and guard == [-7] * 4
        limits = [rng.choice([-1, 0, d, max(d - 1, 0), rng.randrange(0, 6)]) for d in exact]
        out, _ = kernels.osa(query, targets, limits)
        if m == 0:
            assert out == exact
        else:
            assert out == [d if not t else ref.clamp(d, c) for d, c, t in zip(exact, limits, targets)]


def test_osa_kernel_transpositions(kernels):
    out, _ = kernels.osa(b"ab", [b"ba", b"bca", b"ab", b"", b"a"])
    assert out == [1, 3, 0, 2, 1]
    # Swaps on both sides of each word boundary: the transposition term's
    # shift carries across words.
    query = bytes(b"abcdefgh"[i % 8] for i in range(200))
    targets = []
    for i in (0, 62, 63, 64, 126, 127, 128, 191, 198):
        t = bytearray(query)
        t[i], t[i + 1] = t[i + 1], t[i]
        targets.append(bytes(t))
    assert kernels.osa(query, targets)[0] == [1] * len(targets)
    assert kernels.osa(query, targets, [0] * len(targets))[0] == [1] * len(targets)


@pytest.mark.parametrize("m", [0, 1, 2, 3, 4, 5, 31, 63, 64, 65, 100, 128, 129, 192, 193, 256, 257])
def test_jaro_kernel(kernels, m):
    rng = random.Random(3000 + m)
    for alphabet in ALPHABETS:
        query = random_bytes(rng, m, alphabet)
        lengths = [0, 1, 2, 3, 4, 5, 63, 64, 65, 128, 129, 192, 193, 256, max(m - 1, 0), m, m + 1]
        targets = [random_bytes(rng, n, alphabet) for n in lengths]
        targets += [mutate(rng, query, 3, alphabet) for _ in range(5)] + [query]
        expected = [ref.jaro(query, t) for t in targets]
        out, guard = kernels.jaro(query, targets)
        assert out == expected and guard == [-7.0] * 4
        # One call per target: every route that can take the pair gives the same value.
        assert [kernels.jaro(query, [t])[0][0] for t in targets] == expected


def test_jaro_kernel_trusts_no_short_longest(kernels):
    # A `longest` below the real maximum must not let a target outgrow its class.
    targets = [b"a" * 300, b"ab" * 100, b"abc"]
    out, _ = kernels.jaro(b"ab" * 50, targets, longest=3)
    assert out == [ref.jaro(b"ab" * 50, t) for t in targets]


@pytest.mark.parametrize("query, target, expected", [
    (b"", b"", 1.0), (b"", b"a", 0.0), (b"a", b"", 0.0), (b"a", b"a", 1.0), (b"ab", b"ba", 0.0),
    (b"MARTHA", b"MARHTA", 0.9444444444444445), (b"aab", b"aba", ((1 / 3 + 1 / 3) + 1) / 3), (b"abc", b"xyz", 0.0),
])
def test_jaro_kernel_cases(kernels, query, target, expected):
    assert kernels.jaro(query, [target])[0] == [expected]


@pytest.mark.parametrize("m", [0, 1, 2, 33, 63, 64, 65, 120, 128, 129, 193, 256, 257])
def test_indel_kernel(kernels, m):
    rng = random.Random(4000 + m)
    for alphabet in ALPHABETS[:3]:
        query = random_bytes(rng, m, alphabet)
        targets = target_set(rng, query, alphabet, count=11)
        out, guard = kernels.indel(query, targets)
        assert out == [ref.indel(query, t) for t in targets] and guard == [-7] * 4
    assert kernels.indel(b"a", [b"aaaa", b"", b"b"])[0] == [3, 1, 2]


@pytest.mark.parametrize("m", [0, 1, 8, 63, 64, 65, 192, 257, 512, 513])
def test_indel_batch_entries(avx2, m):
    """Byte queries up to eight words take the four-lane kernel, longer ones the
    byte table: both give the reference's values on mixed groups, as bytes
    and as one-byte str, through scores, normalised scores and top-k."""
    rng = random.Random(6000 + m)
    alphabet = b"abcd" if m % 2 else bytes([0, 1, 128, 255])
    query = random_bytes(rng, m, alphabet)
    targets = mixed_batch(rng, query, alphabet, 23) + [query * 3, b""]
    want = [ref.indel(query, t) for t in targets]
    assert list(avx2.indel_scores(query, targets)) == want
    as_str = [t.decode("latin-1") for t in targets]
    assert list(avx2.indel_scores(query.decode("latin-1"), as_str)) == want
    norm = list(avx2.indel_normalized_scores(query, targets))
    assert norm == [avx2.indel_normalized_score(query, t) for t in targets]
    assert avx2.indel_top_k(query, targets, k=4) == ref.top_k(targets, want, 4, False)


def mixed_batch(rng, query, alphabet, count):
    """Targets of every length up to 80 (both sides of 8-byte steps and of 64)
    mixed with near copies of the query, in random order, so that groups of
    four hold lanes of very different lengths."""
    targets = [random_bytes(rng, rng.choice([0, 1, 7, 8, 9, 15, 16, 17, 63, 64, rng.randrange(81)]), alphabet)
               for _ in range(count // 2)]
    targets += [mutate(rng, query, rng.randrange(0, 4), alphabet) for _ in range(count - len(targets))]
    rng.shuffle(targets)
    return targets


@pytest.mark.parametrize("seed", range(4))
@pytest.mark.parametrize("m", [1, 7, 8, 9, 40, 64, 65, 130, 200])
def test_kernels_on_mixed_batches(kernels, m, seed):
    rng = random.Random(m * 100 + seed)
    alphabet = b"abc" if seed % 2 else b"abcdefgh"
    query = random_bytes(rng, m, alphabet)
    targets = mixed_batch(rng, query, alphabet, rng.choice([29, 30, 37]))
    lev = [ref.levenshtein(query, t) for t in targets]
    assert kernels.levenshtein(query, targets) == (lev, [-7] * 4)
    cutoffs = [rng.choice([-1, 0, 1, 2, d, max(d - 1, 0), rng.randrange(0, 12)]) for d in lev]
    assert kernels.levenshtein(query, targets, cutoffs)[0] == [
        d if not t else ref.clamp(d, c) for d, c, t in zip(lev, cutoffs, targets)]
    osa = [ref.osa(query, t) for t in targets]
    assert kernels.osa(query, targets) == (osa, [-7] * 4)
    limits = [rng.choice([-1, 0, 1, d, max(d - 1, 0), rng.randrange(0, 12)]) for d in osa]
    assert kernels.osa(query, targets, limits)[0] == [
        d if not t else ref.clamp(d, c) for d, c, t in zip(osa, limits, targets)]
    assert kernels.indel(query, targets) == ([ref.indel(query, t) for t in targets], [-7] * 4)
    assert kernels.jaro(query, targets) == ([ref.jaro(query, t) for t in targets], [-7.0] * 4)
    short = [t for t in targets if len(t) <= 64]
    assert kernels.jaro(query, short)[0] == [ref.jaro(query, t) for t in short]


# ---------------------------------------------------------------- entries

# Four symbols per input kind. The bytes and one-byte str alphabets share
# their byte values, so the two mix on the byte route.
SYMBOLS = {
    "bytes": [b"a", b"b", b"\x00", b"\xff"],
    "latin1": ["a", "b", "\x00", "\xff"],
    "ucs2": ["a", "\u0100", "b", "\u20ac"],
    "ucs4": ["a", "\U0001f600", "b", "\U0001f601"],
    "tuple": [1, "x", (2,), None],
}


def build(kind, symbols):
    if kind == "bytes":
        return b"".join(SYMBOLS[kind][s] for s in symbols)
    if kind == "tuple":
        return tuple(SYMBOLS[kind][s] for s in symbols)
    return "".join(SYMBOLS[kind][s] for s in symbols)


def mutate_symbols(rng, seq, edits):
    seq = list(seq)
    for _ in range(edits):
        pos = rng.randrange(len(seq) + 1)
        op = rng.randrange(3)
        if op == 0 and pos < len(seq):
            del seq[pos]
        elif op == 1:
            seq.insert(pos, rng.randrange(4))
        elif pos + 1 < len(seq):
            seq[pos], seq[pos + 1] = seq[pos + 1], seq[pos]
    return seq


def view(x):
    """What the reference compares: bytes as their Latin-1 characters (so they
    equal one-byte str), str as characters, sequences as items."""
    return list(x.decode("latin-1")) if isinstance(x, bytes) else list(x)


def random_case(seed, query_kind, target_kinds, m, count=10):
    """(query, targets, reference views) with targets near and far from the query."""
    rng = random.Random(seed)
    q = [rng.randrange(4) for _ in range(m)]
    symbol_targets = [[], q[:1], q]
    while len(symbol_targets) < count:
        if rng.random() < 0.6:
            symbol_targets.append(mutate_symbols(rng, q, rng.randrange(1, 5)))
        else:
            symbol_targets.append([rng.randrange(4) for _ in range(rng.randrange(0, m + 8))])
    rng.shuffle(symbol_targets)
    query = build(query_kind, q)
    targets = [build(target_kinds[i % len(target_kinds)], t) for i, t in enumerate(symbol_targets)]
    return query, targets, view(query), [view(t) for t in targets]


# (query kind, target kinds): byte-compatible mixes take the four-lane
# kernels; any other mix, or one wide str among one-byte str, the pair route.
ROUTES = [
    ("bytes", ["bytes"]),
    ("latin1", ["bytes", "latin1"]),
    ("bytes", ["latin1"]),
    ("latin1", ["latin1", "latin1", "ucs2"]),
    ("ucs2", ["ucs2", "ucs4"]),
    ("tuple", ["tuple"]),
]


def check_entries(avx2, query, targets, q, ts, cutoff):
    """Every batch and top-k entry against the pair functions and the references."""
    lev = [ref.levenshtein(q, t) for t in ts]
    got = avx2.levenshtein_scores(query, targets)
    assert got.dtype.name == "int64" and list(got) == lev
    assert list(got) == [avx2.levenshtein_score(query, t) for t in targets]
    clamped = [ref.clamp(d, cutoff) if q and t else d for d, t in zip(lev, ts)]
    assert list(avx2.levenshtein_scores(query, targets, cutoff)) == clamped
    norm = avx2.levenshtein_normalized_scores(query, targets, cutoff)
    assert norm.dtype.name == "float64"
    assert list(norm) == [ref.normalized(d, len(q), len(t)) for d, t in zip(clamped, ts)]
    assert list(avx2.levenshtein_normalized_scores(query, targets)) == [
        avx2.levenshtein_normalized_score(query, t) for t in targets]

    osa = [ref.osa(q, t) for t in ts]
    assert list(avx2.damerau_levenshtein_scores(query, targets)) == osa
    assert osa == [avx2.damerau_levenshtein_score(query, t) for t in targets]
    osa_norm = list(avx2.damerau_levenshtein_normalized_scores(query, targets))
    assert osa_norm == [avx2.damerau_levenshtein_normalized_score(query, t) for t in targets]

    jaro = list(avx2.jaro_similarities(query, targets))
    assert jaro == [ref.jaro(q, t) for t in ts] == [avx2.jaro_similarity(query, t) for t in targets]
    for kw in ({}, {"prefix_weight": 0.25, "prefix_threshold": 0.0, "prefix_cap": 2}):
        jw = list(avx2.jaro_winkler_similarities(query, targets, **kw))
        assert jw == [avx2.jaro_winkler_similarity(query, t, **kw) for t in targets]
        assert jw == [ref.jaro_winkler(q, t, **kw) for t in ts]

    scores = {
        "levenshtein": (lev, False), "levenshtein_normalized": (list(avx2.levenshtein_normalized_scores(query, targets)), True),
        "damerau_levenshtein": (osa, False), "damerau_levenshtein_normalized": (osa_norm, True),
        "jaro": (jaro, True), "jaro_winkler": (list(avx2.jaro_winkler_similarities(query, targets)), True),
    }
    for k in (0, 1, 3, len(targets), len(targets) + 2):
        for name, (values, higher) in scores.items():
            assert getattr(avx2, f"{name}_top_k")(query, targets, k=k) == ref.top_k(targets, values, k, higher), name


@pytest.mark.parametrize("query_kind, target_kinds", ROUTES)
@pytest.mark.parametrize("m", [0, 1, 5, 40, 64, 65, 130, 256, 257])
def test_batch_entries_agree_with_pairs(avx2, query_kind, target_kinds, m):
    if m > 65 and query_kind in ("ucs2", "tuple"):
        pytest.skip("the pair route has no length classes")
    count = 10 if m <= 65 else 5  # keeps the full-matrix references quick
    query, targets, q, ts = random_case(m * 7 + len(target_kinds), query_kind, target_kinds, m, count)
    check_entries(avx2, query, targets, q, ts, cutoff=random.Random(m).randrange(0, 4))


@pytest.mark.parametrize("k", [0, 2, 5, 50])
@pytest.mark.parametrize("scorer", range(12))
def test_extract_matches_the_top_k_functions(avx2, scorer, k):
    names = ["levenshtein", "levenshtein_normalized", "damerau_levenshtein", "damerau_levenshtein_normalized",
             "hamming", "hamming_normalized", "jaro", "jaro_winkler", "indel", "indel_normalized",
             "true_damerau_levenshtein", "true_damerau_levenshtein_normalized"]
    rng = random.Random(scorer * 100 + k)
    for query_kind, target_kinds in ROUTES:
        m = 12
        query, targets, q, ts = random_case(rng.randrange(10**6), query_kind, target_kinds, m, count=20)
        if scorer in (4, 5):  # Hamming: equal lengths only
            query = build(query_kind, [0, 1, 2, 3] * 3)
            targets = [build(target_kinds[i % len(target_kinds)], [rng.choice([0, 1, 2, 3, 3]) for _ in range(m)])
                       for i in range(20)]
        fn = getattr(avx2, f"{names[scorer]}_top_k")
        assert avx2.extract(query, targets, scorer=scorer, k=k) == fn(query, targets, k=k)


def test_top_k_heap_order_cases(avx2):
    # Distances 5, 3, 8, 1, 9, 2 with k = 3: the worst kept first, then the heap layout.
    targets = [b"aaaaa", b"aaa", b"aaaaaaaa", b"a", b"aaaaaaaaa", b"aa"]
    assert avx2.levenshtein_top_k(b"", targets, 3) == [(b"aaa", 3, 1), (b"a", 1, 3), (b"aa", 2, 5)]
    # Later equal scores never enter: two equal entries swap when the heap is built.
    assert avx2.levenshtein_top_k(b"", [b"x", b"y", b"z"], 2) == [(b"y", 1, 1), (b"x", 1, 0)]
    assert avx2.levenshtein_top_k(b"", [], 3) == []


def test_generators_are_read_once(avx2):
    targets = [b"abc", "abd", b"", "xyz", b"ab"]
    for fn in (avx2.levenshtein_normalized_scores, avx2.levenshtein_scores, avx2.damerau_levenshtein_normalized_scores,
               avx2.damerau_levenshtein_scores, avx2.jaro_similarities, avx2.jaro_winkler_similarities):
        assert list(fn(b"abc", (t for t in targets))) == list(fn(b"abc", targets)), fn.__name__
    for fn in (avx2.levenshtein_top_k, avx2.jaro_winkler_top_k, avx2.damerau_levenshtein_normalized_top_k):
        assert fn(b"abc", iter(targets), k=2) == fn(b"abc", targets, k=2)
    assert avx2.extract(b"abc", iter(targets), scorer=1, k=2) == avx2.extract(b"abc", targets, scorer=1, k=2)
    got = avx2.cdist_top_k_one_query(b"abc", (t for t in targets), scorer=1, k=10)
    assert sorted(got, key=repr) == sorted(avx2.cdist_top_k_one_query(b"abc", targets, scorer=1, k=10), key=repr)
    assert {t for _, t in got} <= set(targets)


@pytest.mark.parametrize("name", ["levenshtein_scores", "levenshtein_normalized_scores", "damerau_levenshtein_scores",
                                  "damerau_levenshtein_normalized_scores", "jaro_similarities",
                                  "jaro_winkler_similarities"])
def test_scores_functions_errors(avx2, name):
    fn = getattr(avx2, name)
    with pytest.raises(TypeError, match="^targets must be a sequence of target sequences$"):
        fn(b"abc", 5)
    assert list(fn(b"abc", [])) == []
    # A str is a sequence of one-character targets; bytes give ints, which no route takes.
    assert len(fn("abc", "abc")) == 3
    with pytest.raises(TypeError):
        fn(b"abc", b"abc")
    with pytest.raises(TypeError, match="bytes and str inputs cannot be aligned directly against each other"):
        fn(b"abc", [b"abc", "\u0100bc"])


@pytest.mark.parametrize("name", ["levenshtein_top_k", "levenshtein_normalized_top_k", "damerau_levenshtein_top_k",
                                  "damerau_levenshtein_normalized_top_k", "jaro_top_k", "jaro_winkler_top_k"])
def test_top_k_functions_errors(avx2, name):
    fn = getattr(avx2, name)
    for single in ("abc", b"abc"):
        with pytest.raises(TypeError, match="^targets must be an iterable of target sequences, not a single str/bytes$"):
            fn(b"abc", single)
    with pytest.raises(TypeError, match="^targets must be a sequence of target sequences$"):
        fn(b"abc", 5)
    with pytest.raises(TypeError):
        fn(b"abc", [b"a"], k=-1)
    assert fn(b"abc", [], k=3) == []


def test_score_cutoff_rules(avx2):
    targets = [b"sunday", b"saturday", b"", b"xyzxyz"]
    assert list(avx2.levenshtein_scores(b"saturday", targets, 2)) == [3, 0, 8, 3]
    assert list(avx2.levenshtein_scores(b"saturday", targets, -1)) == [3, 0, 8, 8]
    assert list(avx2.levenshtein_scores(b"", targets, 2)) == [6, 8, 0, 6]
    assert list(avx2.levenshtein_scores(b"abcdef", [b"abcdef", b"abcdeg", b""], 0)) == [0, 1, 6]
    assert list(avx2.levenshtein_normalized_scores(b"abcdef", [b"uvwxyz"], 2)) == [0.5]
    with pytest.raises(RuntimeError):
        avx2.levenshtein_scores(b"abc", [b"abd"], 1.0)
    with pytest.raises(ValueError, match="score_cutoff must be None, -1 or a non-negative integer"):
        avx2.levenshtein_scores(b"abc", [b"abd"], -2)


def test_fast_and_pair_routes_agree_at_the_length_limits(avx2):
    rng = random.Random(11)
    for m, fns in ((512, ("levenshtein_scores", "damerau_levenshtein_scores")), (256, ("jaro_similarities",))):
        base = "".join(rng.choice("abc") for _ in range(m + 1))
        targets = ["".join(rng.choice("abc") for _ in range(rng.randrange(m + 20))) for _ in range(9)]
        for name in fns:
            fn = getattr(avx2, name)
            for query in (base[:m], base):  # m takes the kernel, m + 1 the pair route
                fast = list(fn(query, targets))
                assert fast == list(fn(query, targets + ["\u0100"]))[:-1]
                assert fast == list(fn(query.encode(), targets))


def test_jaro_winkler_parameters(avx2):
    targets = [b"MARHTA", b"MARTHA", b"", b"XMARTHA", b"ab" * 150]
    for kw in ({"prefix_cap": 0}, {"prefix_cap": 100}, {"prefix_threshold": 1.5}, {"prefix_threshold": float("nan")},
               {"prefix_threshold": 0.0}, {"prefix_weight": 0.4}, {"prefix_weight": -1.0}):
        got = list(avx2.jaro_winkler_similarities(b"MARTHA", targets, **kw))
        assert got == [ref.jaro_winkler(b"MARTHA", t, **{"prefix_weight": 0.1, "prefix_threshold": 0.7,
                                                         "prefix_cap": 4, **kw}) for t in targets]
    assert avx2.jaro_winkler_similarities(b"MARTHA", [b"MARHTA"])[0] == 0.9611111111111111
    assert avx2.extract(b"MARTHA", targets, scorer=7, k=5) == avx2.jaro_winkler_top_k(b"MARTHA", targets, k=5)


def test_extract_errors(avx2):
    for scorer in (12, -1, 2**31 - 1):
        with pytest.raises(ValueError, match="^unknown Scorer value$"):
            avx2.extract(b"abc", [b"abd"], scorer=scorer)
    with pytest.raises(TypeError, match="^targets must be a sequence of target sequences$"):
        avx2.extract(b"abc", 5, scorer=12)
    with pytest.raises(TypeError, match="not a single str/bytes"):
        avx2.extract(b"abc", "abc", scorer=0)
    with pytest.raises(ValueError, match="Hamming requires equal-length inputs"):
        avx2.extract(b"abc", [b"abd", b"ab"], scorer=4)


NORMALIZED = [1, 3, 5, 6, 7, 9, 11]
PAIR = {1: "levenshtein_normalized_score", 3: "damerau_levenshtein_normalized_score",
        5: "hamming_normalized_score", 6: "jaro_similarity", 9: "indel_normalized_score",
        11: "true_damerau_levenshtein_normalized_score"}


def pair_score(avx2, scorer, query, target, **kw):
    if scorer == 7:
        return avx2.jaro_winkler_similarity(query, target, **kw)
    return getattr(avx2, PAIR[scorer])(query, target)


@pytest.mark.parametrize("scorer", NORMALIZED)
def test_cdist_top_k_one_query(avx2, scorer):
    rng = random.Random(scorer)
    for query_kind, target_kinds in ROUTES:
        for trial in range(4):
            m = rng.choice([0, 3, 8, 20])
            query, targets, q, ts = random_case(rng.randrange(10**6), query_kind, target_kinds, m, count=25)
            k = rng.choice([1, 2, 5, 40])
            got = avx2.cdist_top_k_one_query(query, targets, scorer=scorer, k=k)
            assert got == avx2.cdist_top_k_one_query(query, targets, scorer=scorer, k=k, pruning=True)
            assert [s for s, _ in got] == sorted((s for s, _ in got), reverse=True)
            # Every listed target carries its own score; none with a zero bound is listed.
            for score, target in got:
                assert score == pair_score(avx2, scorer, query, target)
                assert ref.best_possible(scorer, len(query), len(target)) > 0
            eligible = sorted((pair_score(avx2, scorer, query, t) for t in targets
                               if ref.best_possible(scorer, len(query), len(t)) > 0), reverse=True)
            assert [s for s, _ in got] == eligible[:k]


@pytest.mark.parametrize("weight", [0.1, 0.3, 1.0, -0.5, float("inf"), float("nan")])
def test_cdist_top_k_one_query_jaro_winkler_pruning_is_exact(avx2, weight):
    rng = random.Random(17)
    kw = {"prefix_weight": weight, "prefix_threshold": rng.choice([0.0, 0.7]), "prefix_cap": 4}
    for trial in range(30):
        query = "".join(rng.choice("ab") for _ in range(rng.randrange(0, 8)))
        targets = ["".join(rng.choice("ab") for _ in range(rng.randrange(0, 10))) for _ in range(15)]
        for k in (1, 3):
            plain = avx2.cdist_top_k_one_query(query, targets, scorer=7, k=k, **kw)
            pruned = avx2.cdist_top_k_one_query(query, targets, scorer=7, k=k, pruning=True, **kw)
            assert repr(pruned) == repr(plain)
    # A boost factor above 1: "abcx" outscores the exact match and must not be pruned.
    got = avx2.cdist_top_k_one_query("abcd", ["abcd", "abcx"], scorer=7, k=1, prefix_weight=0.5, pruning=True)
    assert got == [(avx2.jaro_winkler_similarity("abcd", "abcx", prefix_weight=0.5), "abcx")]


def test_cdist_top_k_one_query_edges(avx2):
    message = ("cdist_top_k_per_query: scorer must be a normalised-similarity scorer (LEVENSHTEIN_NORMALIZED, "
               "DAMERAU_LEVENSHTEIN_NORMALIZED, HAMMING_NORMALIZED, INDEL_NORMALIZED, "
               "TRUE_DAMERAU_LEVENSHTEIN_NORMALIZED, JARO, or JARO_WINKLER)")
    for scorer in (0, 2, 4, 8, 10, 12, -1):
        with pytest.raises(TypeError) as info:
            avx2.cdist_top_k_one_query(b"abc", 5, scorer=scorer, k=1)  # the scorer is checked first
        assert str(info.value) == message
    with pytest.raises(TypeError, match="not a single str/bytes"):
        avx2.cdist_top_k_one_query(b"abc", b"abc", scorer=1, k=1)
    for pruning in (1, "yes"):
        with pytest.raises(TypeError):
            avx2.cdist_top_k_one_query(b"abc", [b"a"], scorer=1, k=1, pruning=pruning)
    assert avx2.cdist_top_k_one_query(b"abc", [b"abc"], scorer=1, k=0) == []
    assert avx2.cdist_top_k_one_query(b"abc", [], scorer=1, k=3) == []
    # Hamming: unequal lengths have a zero bound and are left out, not refused.
    assert avx2.cdist_top_k_one_query(b"abc", [b"ab", b"abd", b"abcd"], scorer=5, k=5) == [(1 - 1 / 3, b"abd")]
    # An empty query: only empty targets can score.
    assert avx2.cdist_top_k_one_query(b"", [b"a", b"", "xy"], scorer=1, k=5) == [(1.0, b"")]
    # With k = 1 and pruning, the exact match stops all later scoring.
    assert avx2.cdist_top_k_one_query(b"abc", [b"abc", b"abd", b"abc"], scorer=1, k=1, pruning=True) == [(1.0, b"abc")]


def test_large_levenshtein_batch_releases_the_gil(avx2):
    avx2_only(avx2, "the portable module keeps the GIL in its batches")
    import threading
    import time

    rng = random.Random(3)
    query = bytes(rng.choice(b"acgt") for _ in range(256))
    targets = [bytes(rng.choice(b"acgt") for _ in range(rng.randrange(200, 400))) for _ in range(1000)]
    while True:  # grow the batch until one call takes a while
        start = time.perf_counter()
        avx2.levenshtein_scores(query, targets)
        if time.perf_counter() - start > 0.3:
            break
        targets = targets * 2
    ticks = []
    stop = threading.Event()

    def spin():
        n = 0
        while not stop.is_set():
            n += 1
            if n % 64 == 0:
                ticks.append(time.perf_counter())

    thread = threading.Thread(target=spin)
    thread.start()
    try:
        time.sleep(0.02)
        start = time.perf_counter()
        avx2.levenshtein_scores(query, targets)
        end = time.perf_counter()
    finally:
        stop.set()
        thread.join()
    # Holding the GIL, the call would let the other thread run only at its
    # edges (one switch interval each); released, it runs throughout.
    quarter = (end - start) / 4
    assert sum(start + quarter < t < end - quarter for t in ticks) > 10
