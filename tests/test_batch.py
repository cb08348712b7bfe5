"""Batch edit scoring: the four-lane kernels, the batch and top-k entries,
extract and cdist_top_k_one_query, checked against plain references."""
import random

import pytest

import batch_harness
from reference import batch as ref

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


@pytest.fixture(scope="module")
def kernels(tmp_path_factory, avx2):
    if not avx2_cpu():
        pytest.skip("no AVX2 on this machine")
    built = batch_harness.build(tmp_path_factory.mktemp("harness"))
    if isinstance(built, str):
        pytest.skip(built)
    return built


def avx2_cpu():
    try:
        with open("/proc/cpuinfo") as f:
            return " avx2" in f.read()
    except OSError:
        return True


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


@pytest.mark.parametrize("m", [0, 1, 2, 3, 17, 63, 64, 65, 100])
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


@pytest.mark.parametrize("m", [0, 1, 2, 33, 63, 64, 65, 120])
def test_indel_kernel(kernels, m):
    rng = random.Random(4000 + m)
    for alphabet in ALPHABETS[:3]:
        query = random_bytes(rng, m, alphabet)
        targets = target_set(rng, query, alphabet, count=11)
        out, guard = kernels.indel(query, targets)
        assert out == [ref.indel(query, t) for t in targets] and guard == [-7] * 4
    assert kernels.indel(b"a", [b"aaaa", b"", b"b"])[0] == [3, 1, 2]
