"""Alignment pairs, shared alphabets, striped profiles and kernel contexts,
checked entry by entry through the test-only probe."""
import numpy as np
import pytest

probe = pytest.importorskip("quendril._align_probe", reason="the alignment probe is built by developer builds only")

LANES = {8: 32, 16: 16, 32: 8, 64: 4}
ABSENT = 0xFFFF


def striped_rows(query, rows, match, mismatch, width):
    """Plain striped profile: entry s * L + l of a row is query position
    s + l * S; padding positions hold the mismatch score."""
    lanes = LANES[width]
    segments = -(-len(query) // lanes)
    out = []
    for symbol in rows:
        for s in range(segments):
            for lane in range(lanes):
                p = s + lane * segments
                out.append(match if p < len(query) and query[p] == symbol else mismatch)
    return out


# ------------------------------------------------------------------ pairs

@pytest.mark.parametrize(
    "query, target, tokens, alphabet",
    [
        ("", "", ([], []), 0),
        (b"abc", b"cab", ([97, 98, 99], [99, 97, 98]), 3),
        ("abc", "cab", ([0, 1, 2], [2, 0, 1]), 3),
        ("\u0400bc", "c\u0400b", ([0, 1, 2], [2, 0, 1]), 3),
        ("\U0001F600bc", "c\U0001F600b", ([0, 1, 2], [2, 0, 1]), 3),
        ("abc", ["a", "b", "c"], ([0, 1, 2], [0, 1, 2]), 3),
        (b"ab", [97, 1], ([0, 1], [0, 2]), 3),
        ([1, 1.0, True, "x"], ("x",), ([0, 0, 0, 1], [1]), 2),
        (bytearray(b"ab"), memoryview(b"ba"), ([97, 98], [98, 97]), 2),
        (np.array([-1, 0, -1], dtype=np.int8), np.array([0], dtype=np.int8), ([255, 0, 255], [0]), 2),
        (np.array([7, 7, -3], dtype=np.int32), np.array([-3, 9], dtype=np.int32), ([0, 0, 1], [1, 2]), 3),
        (np.array([0.0, -0.0, 1.5]), np.array([1.5, 0.0]), ([0, 1, 2], [2, 0]), 3),
        (np.array([0.0, -0.0], dtype=np.float16), np.array([-0.0], dtype=np.float16), ([0, 1], [1]), 2),
        (np.array([5, 6], dtype=np.uint32), np.array([6], dtype=np.uint32), ([0, 1], [1]), 2),
        (np.array([[1, 2], [3, 1]], dtype=np.uint64), np.array([3], dtype=np.uint64), ([0, 1, 2, 0], [2]), 3),
        (np.array([], dtype=np.int16), np.array([], dtype=np.int16), ([], []), 0),
    ],
)
def test_pair_tokens(query, target, tokens, alphabet):
    width, alphabet_size, bound, q, t = probe.alignment_pair(query, target)
    assert (q, t) == tokens
    assert alphabet_size == alphabet
    assert bound == 2 * (len(q) + len(t))


def test_nan_payloads_are_told_apart():
    nans = np.array([0x7FF8000000000000, 0x7FF8000000000000, 0x7FF8000000000001], dtype=np.uint64).view(np.float64)
    assert probe.alignment_pair(nans, nans[:1])[3:] == ([0, 0, 1], [0])


def test_full_byte_alphabet():
    values = np.arange(256, dtype=np.uint8)
    assert probe.alignment_pair(values[:200], values[100:])[1] == 256


def test_257_symbols_in_every_string_channel():
    # Two-byte storage on both sides takes the direct table, a four-byte
    # side the code-point map; the 257th new symbol is refused either way.
    base = "".join(map(chr, range(0x400, 0x400 + 200)))
    for extra_base in (0x500, 0x1F300):
        target = "".join(map(chr, range(extra_base, extra_base + 57)))
        with pytest.raises(ValueError, match="^Farrar token channel"):
            probe.alignment_pair(base, target)
        assert probe.alignment_pair(base, target[:56])[1] == 256


def test_wide_array_alphabet_limit():
    with pytest.raises(ValueError, match="^ndarray alignment supports at most 256 distinct symbols"):
        probe.alignment_pair(np.arange(200, dtype=np.int64), np.arange(57, 257, dtype=np.int64))
    assert probe.alignment_pair(np.arange(200, dtype=np.int64), np.arange(56, 256, dtype=np.int64))[1] == 256


@pytest.mark.parametrize("width, expected", [(0, 16), (16, 16), (32, 32), (64, 64)])
def test_pair_width(width, expected):
    assert probe.alignment_pair("a" * 40, "b" * 40, width=width)[0] == expected


# --------------------------------------------------------------- alphabets

def test_direct_table_tokens_and_reset():
    tokens, count, touched = probe.direct_tokens(["abc", "cab"], 256)
    assert tokens == [[0, 1, 2], [2, 0, 1]] and count == 3 and sorted(touched) == [97, 98, 99]
    assert probe.acquire_direct_table(256, [97, 98, 99]) == (0, 0)
    assert probe.map_tokens(["abc", "cab"]) == tokens


def test_direct_table_is_clean_after_a_refusal():
    texts = ["".join(map(chr, range(0x400, 0x400 + 300)))]
    with pytest.raises(ValueError, match="^Farrar token channel"):
        probe.direct_tokens(texts, 65536)
    assert probe.acquire_direct_table(65536, list(range(0x400, 0x400 + 300))) == (0, 0)
    assert probe.direct_tokens(["\u0401\u0400"], 65536)[0] == [[0, 1]]


def test_compact_alphabet():
    symbols, rows = probe.compact_alphabet([list(b"banana")])
    assert symbols == [98, 97, 110]
    assert (rows[98], rows[97], rows[110]) == (0, 1, 2)
    assert sum(r != ABSENT for r in rows) == 3
    assert probe.compact_alphabet([[]]) == ([], [ABSENT] * 256)
    assert probe.compact_alphabet([list(b"ba"), [], list(b"nab")])[0] == [98, 97, 110]


# ---------------------------------------------------------------- profiles

def test_worked_profile_layout():
    rows = probe.profile_by_symbol(64, [0, 1, 2, 3, 0], [0, 3], 2, -1)
    assert rows == [2, -1, 2, -1, -1, -1, -1, -1] + [-1, -1, -1, -1, -1, 2, -1, -1]


@pytest.mark.parametrize("width", [8, 16, 32, 64])
@pytest.mark.parametrize("query_length", [1, 5, 17, 31, 32, 33, 64, 100])
def test_profiles_follow_the_striped_layout(width, query_length):
    rng = np.random.default_rng(query_length * width)
    query = [int(x) for x in rng.integers(0, 6, query_length)]
    rows = [0, 3, 3, 5, 200]  # repeats and a symbol absent from the query
    assert probe.profile_by_symbol(width, query, rows, 3, -2) == striped_rows(query, rows, 3, -2, width)
    # A positive mismatch above the match is stored as it is.
    assert probe.profile_by_symbol(width, query, rows, -1, 4) == striped_rows(query, rows, -1, 4, width)


def test_empty_profiles():
    assert probe.profile_by_symbol(16, [1, 2], [], 2, -1) == []
    assert probe.profile_by_symbol(16, [], [1, 2], 2, -1) == []
    assert probe.profile_by_block(16, [1, 2], [], 2, -1, 64) == ([], [])
    assert probe.profile_by_block(16, [], [1, 2], 2, -1, 64) == ([], [])


@pytest.mark.parametrize("block_size, blocks", [(2, [[5, 7], [5, 9], [7]]), (0, [[5, 7, 9]]), (300, [[5, 7, 9]]),
                                                (1, [[5], [7], [5], [9], [7]])])
def test_profile_by_block(block_size, blocks):
    query, target = [0, 5, 7, 9, 5], [5, 7, 5, 9, 7]
    profile, offsets = probe.profile_by_block(64, query, target, 2, -1, block_size)
    rows = [symbol for block in blocks for symbol in block]
    assert profile == striped_rows(query, rows, 2, -1, 64)
    row_length = 8
    size = block_size or 64
    expected, base = [], 0
    for b, block in enumerate(blocks):
        for symbol in target[b * size:(b + 1) * size]:
            expected.append((base + block.index(symbol)) * row_length)
        base += len(block)
    assert offsets == expected


# ---------------------------------------------------------------- contexts

def test_linear_context_of_an_empty_or_solved_pair():
    for query, target in [([], [1, 2]), ([1, 2], []), ([1, 2, 3], [1, 2, 3])]:
        c = probe.linear_context(16, query, target, 2, -1, -1, 0, 64, False)
        assert c["segment_count"] == 0 and c["profile"] == [] and c["column_offsets"] == []
        assert c["symbol_row"] == [ABSENT] * 256 and c["work_sizes"] == [0, 0, 0]
    assert probe.linear_context(16, [1, 2, 3], [1, 2, 3], 2, -1, -1, 0, 64, False)["known_score"] == 6
    assert probe.linear_context(16, [1, 2, 3], [1, 2, 3], 2, -1, -1, 0, 64, False)["solved"]


def test_linear_context_one_symbol_query():
    c = probe.linear_context(32, [1], [1, 2, 1], 2, 1, -1, 0, 64, False)
    assert c["segment_count"] == 1 and c["work_sizes"] == [8, 8, 8]
    assert c["profile"] == [2] + [1] * 7 + [1] * 8
    assert c["column_offsets"] == [0, 8, 0]


@pytest.mark.parametrize(
    "width, target_length, distinct, prefer, by_position",
    [
        (16, 200, 150, False, True),
        (16, 200, 149, False, False),
        (16, 200, 149, True, True),
        (16, 128, 96, False, True),
        (16, 127, 100, False, False),
        (16, 100, 40, False, False),
        (16, 100, 40, True, True),
        (16, 100, 31, True, False),
        (16, 100, 32, True, True),
        (32, 100, 40, True, False),
        (32, 100, 48, True, True),
        (32, 100, 47, True, False),
        (8, 50, 50, True, False),
        (64, 200, 200, True, False),
    ],
)
def test_automatic_profile_form(width, target_length, distinct, prefer, by_position):
    target = list(range(distinct)) + [0] * (target_length - distinct)
    query = [3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5] * 3
    c = probe.linear_context(width, query, target, 2, -1, -1, 0, 64, prefer)
    row_length = c["work_sizes"][0]
    if by_position:
        assert c["column_offsets"] == [j * row_length for j in range(target_length)]
        assert c["profile"] == striped_rows(query, target, 2, -1, width)
    else:
        assert c["column_offsets"] == [min(t, distinct) * row_length for t in target]
        assert c["profile"] == striped_rows(query, list(range(distinct)), 2, -1, width)


@pytest.mark.parametrize("mode", [1, 2, 3, 4])
def test_explicit_profile_modes(mode):
    query, target = [1, 2, 3, 1] * 5, [3, 3, 1, 7, 1, 2, 3]
    c = probe.linear_context(16, query, target, 2, -1, -1, mode, 3, False)
    # blocks of 3 positions: [3, 3, 1], [7, 1, 2], [3]
    rows = {1: [3, 1, 7, 2], 4: [3, 1, 7, 2], 2: target, 3: [3, 1, 7, 1, 2, 3]}[mode]
    assert c["profile"] == striped_rows(query, rows, 2, -1, 16)
    row_length = 32
    offsets = {1: [0, 0, 1, 2, 1, 3, 0], 4: [0, 0, 1, 2, 1, 3, 0], 2: list(range(7)), 3: [0, 0, 1, 2, 3, 4, 5]}
    assert c["column_offsets"] == [row_length * r for r in offsets[mode]]
    assert c["symbol_row"][3] == 0 and c["symbol_row"][2] == 3 and c["symbol_row"][9] == ABSENT


def test_affine_context_worked_example():
    a, b, c_ = 10, 20, 30
    c = probe.affine_context(8, [a, b], [a, b, c_, a], 2, -1, -3, -1)
    assert c["segment_count"] == 1
    assert (c["symbol_row"][a], c["symbol_row"][b], c["symbol_row"][c_]) == (0, 1, 2)
    assert sum(r != ABSENT for r in c["symbol_row"]) == 3
    assert c["profile"] == ([2] + [-1] * 31) + ([-1, 2] + [-1] * 30) + [-1] * 32
    assert c["column_offsets"] == [0, 32, 64, 0]
    assert c["work"] == [[0] * 32] * 3
    assert c["boundaries"] == [0, 0] and c["gaps"] == [-3, -1]


def test_affine_context_layouts():
    c = probe.affine_context(8, list(range(33)), [0, 32], 2, -1, -3, -1)
    assert c["segment_count"] == 2 and len(c["work"][0]) == 64
    # element (s = 0, lane 16) is position 32: a match in row 1
    assert c["profile"][64 + 16] == 2
    c = probe.affine_context(64, [0, 1, 2, 3, 4], [4], 2, -1, -3, -1)
    assert c["profile"] == [-1, -1, 2, -1, -1, -1, -1, -1]  # positions 0, 2, 4, 6, 1, 3, 5, 7
    c = probe.affine_context(16, [1], list(range(256)), 2, -1, -3, -1)
    assert len(c["profile"]) == 256 * 16 and ABSENT not in c["symbol_row"]
    for query, target in [([], [1]), ([1], [])]:
        c = probe.affine_context(16, query, target, 2, -1, -5, -2)
        assert c["segment_count"] == 0 and c["profile"] == [] and c["symbol_row"] == [ABSENT] * 256
        assert c["lengths"] == [len(query), len(target)] and c["gaps"] == [-5, -2]


# ------------------------------------------------- striped local kernels

def striped_widths(len_q, len_t, scores):
    bound = (len_q + len_t) * max(abs(x) for x in scores)
    return [w for w in (8, 16, 32, 64) if bound < 1 << (w - 1)]


@pytest.mark.parametrize(
    "query, target, scores, expected",
    [
        ([0], [1], (2, -1, 1, 1), 1),  # one gap symbol; the padding lanes the passes raise never count
        ([0], [0, 1], (2, 1, -1, -1), 2),
        ([0, 1, 2, 3], [9], (2, -1, -5, 1), 0),  # a gap from the border pays its open: -5 + 3 x 1
        ([0], [1, 2], (2, 1, -3, -1), 1),
        ([0, 1], [0], (2, -1, -10, -9), 2),
    ],
)
def test_striped_kernel_examples(query, target, scores, expected):
    for width in striped_widths(len(query), len(target), scores):
        assert probe.striped_local(width, query, target, *scores) == (expected, expected)


@pytest.mark.parametrize("scores", [(2, -1, 1, 1), (3, 1, 2, 2), (2, 3, -1, -1), (2, 1, -2, -1), (2, -1, -3, 1),
                                    (2, 1, 1, -1), (4, 2, 2, 3), (3, -2, -1, -3)], ids=str)
def test_striped_kernels_with_positive_scores(scores):
    # Positive mismatch or gap scores: the best local score, although the
    # padding lanes outgrow every real cell (they never count).
    from reference.align import sw_score

    rng = np.random.default_rng(sum(scores) + 17)
    for _ in range(12):
        len_q, len_t = int(rng.integers(1, 70)), int(rng.integers(1, 70))
        query = [int(x) for x in rng.integers(0, 4, len_q)]
        target = [int(x) for x in rng.integers(0, 4, len_t)]
        expected = sw_score(query, target, *scores)
        for width in striped_widths(len_q, len_t, scores):
            assert probe.striped_local(width, query, target, *scores) == (expected, expected), (query, target, width)
