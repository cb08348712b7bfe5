"""The input layer: text kinds, byte views, buffer views, the score bound and
the width rules, called directly through the test-only probe module."""
import array

import numpy as np
import pytest

probe = pytest.importorskip("quendril._input_probe", reason="the input probe is built by developer builds only")

try:
    from _testbuffer import ndarray as test_buffer
except ImportError:  # pragma: no cover - CPython builds without the test modules
    test_buffer = None

needs_test_buffer = pytest.mark.skipif(test_buffer is None, reason="_testbuffer is not available")

U64_MAX = 2**64 - 1


class BytesChild(bytes):
    pass


class StrChild(str):
    pass


@pytest.mark.parametrize(
    "obj, kind",
    [
        (b"", 1),
        (b"abc", 1),
        (BytesChild(b"xy"), 1),
        ("", 2),
        ("ascii", 2),
        ("\u00e0\u00e9\u00ff", 2),
        (StrChild("abc"), 2),
        ("a\u0100", 0),
        ("a\U0001f600", 0),
        (bytearray(b"ab"), 0),
        (memoryview(b"ab"), 0),
        (["a"], 0),
        (None, 0),
    ],
)
def test_classify_text_input(obj, kind):
    assert probe.text_kind(obj) == kind


@pytest.mark.parametrize(
    "obj, expected",
    [
        (b"ab\x00c", b"ab\x00c"),
        (BytesChild(b"\xff\x00"), b"\xff\x00"),
        ("", b""),
        ("\u00e0b\u00ff", "\u00e0b\u00ff".encode("latin-1")),
        (StrChild("xyz"), b"xyz"),
    ],
)
def test_text_view_reads_the_storage_in_place(obj, expected):
    assert probe.text_view(obj) == expected


def test_text_view_of_a_sliced_string():
    s = ("abc" * 50 + "\u00e9")[3:40]  # a new one-byte string, not interned
    assert probe.text_view(s) == s.encode("latin-1")


EMPTY = (False, False, 0, 0, False, True)


@pytest.mark.parametrize("obj", [b"abc", "abc", BytesChild(b"a"), [1, 2], 3, None])
def test_buffer_view_is_empty_for_text_and_non_buffers(obj):
    assert probe.buffer_view(obj) == EMPTY


@pytest.mark.parametrize(
    "dtype, code",
    [
        ("i1", 1), ("u1", 2), ("i2", 3), ("u2", 4), ("i4", 5), ("u4", 6),
        ("i8", 7), ("u8", 8), ("f2", 9), ("f4", 10), ("f8", 11),
        ("<i4", 5), ("=u8", 8), (">i1", 1), ("<u1", 2),
    ],
)
def test_buffer_view_numpy_dtypes(dtype, code):
    arr = np.arange(6).astype(dtype).reshape(2, 3)
    assert probe.buffer_view(arr) == (True, False, code, 6, False, True)
    assert probe.buffer_bytes(arr) == arr.tobytes()


@pytest.mark.parametrize(
    "obj, code, count",
    [
        (bytearray(b"ab"), 2, 2),
        (memoryview(b"abc"), 2, 3),
        (array.array("l", [1, -2]), 7, 2),
        (array.array("L", [1, 2, 3]), 8, 3),
        (array.array("q", [5]), 7, 1),
        (array.array("h", []), 3, 0),
        (np.zeros(0, np.float32), 10, 0),
    ],
)
def test_buffer_view_other_exporters(obj, code, count):
    assert probe.buffer_view(obj) == (True, False, code, count, False, True)


@pytest.mark.parametrize(
    "obj",
    [
        np.arange(10, dtype=np.int32)[::2],  # not C-contiguous
        np.zeros(3, dtype=bool),  # '?'
        np.zeros(3, dtype=np.complex64),
        np.zeros(2, dtype=[("a", "i4"), ("b", "f4")]),
        np.array(["a", "b"]),
        np.array([1, "x"], dtype=object),
    ],
)
def test_buffer_view_fails_cleanly(obj):
    held, failed, code, count, error_set, _ = probe.buffer_view(obj)
    assert (held, failed, code, count, error_set) == (False, True, 0, 0, False)


@needs_test_buffer
@pytest.mark.parametrize(
    "fmt, code, values",
    [
        ("i", 5, [1, -2, 3]),
        ("<i", 5, [1, -2, 3]),
        ("=i", 5, [1, -2, 3]),
        ("@i", 5, [1, -2, 3]),
        ("l", 7, [1, -2, 3]),
        ("@L", 8, [1, 2, 3]),
        # standard-size formats: 'l' and 'L' are 4-byte elements
        ("<l", 5, [1, -2, 3]),
        ("=l", 5, [7, 8, -9]),
        ("<L", 6, [1, 2, 2**32 - 1]),
        ("=q", 7, [1, -2, 3]),
        (">b", 1, [1, -2, 3]),  # single bytes have no byte order
        (">B", 2, [1, 2, 255]),
    ],
)
def test_buffer_view_formats(fmt, code, values):
    import struct

    buf = test_buffer(values, shape=[len(values)], format=fmt)
    assert probe.buffer_view(buf) == (True, False, code, len(values), False, True)
    prefix = fmt[0] if fmt[0] in "@<=>!" else "@"
    std_fmt = prefix + fmt.lstrip("@<=>!") * len(values)
    assert probe.buffer_bytes(buf) == struct.pack(std_fmt, *values)


@needs_test_buffer
@pytest.mark.parametrize("fmt", [">i", "!i", ">l", "!Q", ">d", ">h"])
def test_buffer_view_refuses_foreign_byte_order(fmt):
    buf = test_buffer([1, 2], shape=[2], format=fmt)
    with pytest.raises(TypeError, match="non-native byte order"):
        probe.buffer_view(buf)


def test_buffer_view_refuses_foreign_byte_order_numpy():
    with pytest.raises(TypeError, match="non-native byte order"):
        probe.buffer_view(np.arange(3, dtype=">i4"))


@needs_test_buffer
@pytest.mark.parametrize(
    "fmt, items",
    [("2i", [(1, 2)]), ("ii", [(1, 2)]), ("?", [True]), ("c", [b"a"]), ("n", [1]), ("P", [1])],
)
def test_buffer_view_unrecognised_formats_fail(fmt, items):
    buf = test_buffer(items, shape=[1], format=fmt)
    held, failed, code, count, error_set, _ = probe.buffer_view(buf)
    assert (held, failed, code, count, error_set) == (False, True, 0, 0, False)


@pytest.mark.parametrize(
    "lengths, scores, bound",
    [
        ((3, 4), (2, -1, -5, -1), 35),
        ((3, 4), (0, 0, 0, 0), 0),
        ((0, 0), (2, -1, -1, -1), 0),
        ((1, 0), (1, -1, -1, -1), 1),
        ((U64_MAX, 1), (1, 0, 0, 0), U64_MAX),
        ((U64_MAX, 1), (0, 0, 0, 0), 0),
        ((2**62, 2**62), (2, -1, -1, -1), U64_MAX),
        ((2**62, 2**62 - 1), (1, -1, -1, -1), 2**63 - 1),
        ((1, 0), (-(2**63), 0, 0, 0), 2**63),
        ((2, 0), (0, 0, 0, -(2**63)), U64_MAX),
        ((5, 5), (1, -7, 3, 2), 70),
    ],
)
def test_alignment_score_bound(lengths, scores, bound):
    assert probe.score_bound(*lengths, *scores) == bound


@pytest.mark.parametrize(
    "score_bound, token_bound, width",
    [
        (0, 0, 8),
        (127, 255, 8),
        (128, 0, 16),
        (0, 256, 16),
        (32767, 65535, 16),
        (32768, 0, 32),
        (5, 65536, 32),
        (2**31 - 1, 2**32 - 1, 32),
        (2**31, 0, 64),
        (0, 2**32, 64),
        (2**63 - 1, U64_MAX, 64),
    ],
)
def test_automatic_width(score_bound, token_bound, width):
    assert probe.automatic_width(score_bound, token_bound) == width


@pytest.mark.parametrize("score_bound", [2**63, U64_MAX])
def test_automatic_width_overflow(score_bound):
    with pytest.raises(OverflowError, match="^alignment score bound exceeds the 64-bit kernel capacity$"):
        probe.automatic_width(score_bound, 0)


NARROWER = "^width cannot be narrower than the automatically selected kernel width$"
BAD_WIDTH = r"^width must be None, 0, 8, 16, 32, or 64$"


@pytest.mark.parametrize(
    "auto, width, result",
    [
        (16, 0, 16), (16, 16, 16), (16, 32, 32), (8, 64, 64), (64, 64, 64),
        (16, 8, NARROWER), (64, 32, NARROWER),
        (8, 12, BAD_WIDTH), (8, -8, BAD_WIDTH), (8, 1, BAD_WIDTH), (8, 128, BAD_WIDTH), (64, -(2**31), BAD_WIDTH),
    ],
)
def test_resolve_kernel_width(auto, width, result):
    if isinstance(result, int):
        assert probe.resolve_width(auto, width) == result
    else:
        with pytest.raises(ValueError, match=result):
            probe.resolve_width(auto, width)


# --- token arrays, token pairs and width conversion -------------------------

BYTES_STR = "^bytes and str inputs cannot be aligned directly against each other$"
NDARRAY = r"^ndarray inputs are only supported on the score-only path \(smith_waterman_score"
WIDTHS = (8, 16, 32, 64)
LENGTHS = (0, 1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 1000)
PATHS = ["baseline", "checked"] + (["avx2"] if probe.has_avx2() else [])


@pytest.mark.parametrize("path", PATHS)
@pytest.mark.parametrize("source_width", WIDTHS)
@pytest.mark.parametrize("width", WIDTHS)
def test_convert_token_width(path, source_width, width):
    rng = np.random.default_rng(source_width * 100 + width)
    for n in LENGTHS:
        values = [int(v) for v in rng.integers(0, 2**source_width, size=n, dtype=np.uint64)]
        expected = [v % 2**width for v in values]
        assert probe.convert(values, source_width, width, path) == expected, n


@pytest.mark.parametrize("path", PATHS)
@pytest.mark.parametrize(
    "values, source_width, width, expected",
    [([0, 255], 8, 64, [0, 255]), ([1, 2, 255], 64, 8, [1, 2, 255]), ([2**16 + 5], 32, 16, [5]), ([300], 16, 8, [44])],
)
def test_convert_token_width_examples(path, values, source_width, width, expected):
    assert probe.convert(values, source_width, width, path) == expected


@pytest.mark.parametrize("width", [0, 12, 128, 7])
def test_convert_token_width_refuses_other_widths(width):
    with pytest.raises(TypeError, match="^unsupported kernel bit width$"):
        probe.convert([1, 2], 8, width, "checked")


@pytest.mark.parametrize("path", ["auto", "baseline"] + (["avx2"] if probe.has_avx2() else []))
@pytest.mark.parametrize("width", WIDTHS)
def test_max_token(path, width):
    rng = np.random.default_rng(width)
    top = 2**width - 1
    for n in LENGTHS:
        values = [int(v) for v in rng.integers(0, 2 ** (width - 1), size=n, dtype=np.uint64)]
        assert probe.max_token(values, width, path) == max(values, default=0)
        for where in {0, n // 2, n - 1} if n else ():
            bumped = list(values)
            bumped[where] = top
            assert probe.max_token(bumped, width, path) == top, (n, where)


@pytest.mark.parametrize(
    "s, width, max_code",
    [("", 8, 0), ("abc", 8, 99), ("\u00ff", 8, 255), ("a\u0100", 16, 256), ("\uffff", 16, 65535),
     ("a\U0001f600b", 32, 0x1F600), ("\U0010ffff", 32, 0x10FFFF)],
)
def test_str_to_tokens(s, width, max_code):
    assert probe.str_tokens(s) == (width, [ord(c) for c in s], max_code)


def test_str_to_tokens_long_strings_scan_every_block():
    for n in (31, 32, 33, 100):
        for where in (0, n // 2, n - 1):
            chars = ["a"] * n
            chars[where] = "\u4e00"
            s = "".join(chars)
            assert probe.str_tokens(s) == (16, [ord(c) for c in s], 0x4E00)


def pair(q, t, *scores, width=0):
    return probe.token_pair(q, t, *(scores or (1, -1, -1, -1)), width)


@pytest.mark.parametrize("q, t", [(b"ab", "ab"), ("ab", b"ab"), (b"", "\u0100"), (BytesChild(b"a"), StrChild("a"))])
def test_token_pair_bytes_against_str(q, t):
    with pytest.raises(TypeError, match=BYTES_STR):
        pair(q, t)


@pytest.mark.parametrize(
    "q, t",
    [
        (b"ab", bytearray(b"ab")),
        (np.array([1, 2]), [1, 2]),
        ("ab", np.array([1, 2])),
        (memoryview(b"ab"), b"ab"),
        (array.array("i", [1]), [1]),
        (np.arange(3, dtype=">i4"), [1]),
        (np.zeros(2, dtype=bool), [1]),
    ],
)
def test_token_pair_refuses_buffers(q, t):
    with pytest.raises(TypeError, match=NDARRAY):
        pair(q, t)


@pytest.mark.parametrize(
    "q, t, kind, qtok, ttok, bound",
    [
        (b"", b"", 0, [], [], 0),
        (b"ab\xff", b"\x00", 0, [97, 98, 255], [0], 255),
        ("ab", "\u00e9", 1, [97, 98], [0xE9], 0xE9),
        ("ab", ["a", "b"], 2, [1, 2], [1, 2], 2),
        (b"ab", [97, 98], 2, [1, 2], [1, 2], 2),
        ([1, 1.0, True], [], 2, [1, 1, 1], [], 1),
        (("x", 2, None), (None, "x", 3), 2, [1, 2, 3], [3, 1, 4], 4),
        ((i for i in [5, 6]), {7: "a"}, 2, [1, 2], [3], 3),
        (b"", (), 2, [], [], 0),
    ],
)
def test_token_pair_roads(q, t, kind, qtok, ttok, bound):
    p = pair(q, t)
    assert (p["input_kind"], p["query"], p["target"], p["token_bound"]) == (kind, qtok, ttok, bound)
    assert p["query_width"] == p["target_width"] == p["width"]


def test_token_pair_keeps_the_sequence_items():
    a, b = object(), object()
    p = pair([a, b, a], (b,))
    assert p["query_items"][0] is a and p["query_items"][1] is b and p["target_items"][0] is b
    assert (p["query"], p["target"]) == ([1, 2, 1], [2])
    assert pair(b"ab", b"c")["query_items"] == []


@pytest.mark.parametrize(
    "q, t, message",
    [
        (None, "ab", "^query must be bytes, str, or a sequence of immutable hashable objects$"),
        ([1], 5, "^target must be bytes, str, or a sequence of immutable hashable objects$"),
        ([[1]], [1], "unhashable type"),
        ([1], [{}], "unhashable type"),
    ],
)
def test_token_pair_sequence_errors(q, t, message):
    with pytest.raises(TypeError, match=message):
        pair(q, t)


def test_token_pair_iteration_errors_propagate():
    def broken():
        yield 1
        raise KeyError("boom")

    with pytest.raises(KeyError, match="boom"):
        pair([1], broken())


def test_token_pair_hash_errors_propagate():
    class BadHash:
        def __hash__(self):
            raise ZeroDivisionError("no hash")

    with pytest.raises(ZeroDivisionError, match="no hash"):
        pair([1], [BadHash()])


@pytest.mark.parametrize(
    "q, t, scores, width, score_bound, result_width",
    [
        (list(range(60)), list(range(60)), (), 0, 120, 8),
        (list(range(64)), list(range(64)), (), 0, 128, 16),
        (list(range(255)), [], (0, 0, 0, 0), 0, 0, 8),
        (list(range(256)), [], (0, 0, 0, 0), 0, 0, 16),
        ("a\U0001f600", "abc", (), 0, 5, 32),
        ("a\u0100", "abc", (), 0, 5, 16),
        ("\u00ff", "abc", (), 0, 4, 8),
        ("ab", "cd", (), 64, 4, 64),
        (b"ab", b"cd", (), 16, 4, 16),
        (b"a" * 40, b"b" * 40, (2, -1, -3, -1), 0, 240, 16),
    ],
)
def test_token_pair_width(q, t, scores, width, score_bound, result_width):
    p = pair(q, t, *scores, width=width)
    assert (p["score_bound"], p["width"]) == (score_bound, result_width)
    expected_q = [ord(c) for c in q] if isinstance(q, str) else list(q) if isinstance(q, bytes) else None
    if expected_q is not None:
        assert p["query"] == expected_q


@pytest.mark.parametrize(
    "width, error, message",
    [(8, ValueError, NARROWER), (7, ValueError, BAD_WIDTH), (-8, ValueError, BAD_WIDTH)],
)
def test_token_pair_width_errors(width, error, message):
    with pytest.raises(error, match=message):
        pair(list(range(64)), list(range(64)), width=width)


@pytest.mark.parametrize("width", [0, 7, 64])
def test_token_pair_score_bound_overflow_comes_first(width):
    with pytest.raises(OverflowError, match="^alignment score bound exceeds the 64-bit kernel capacity$"):
        pair("a", "b", 2**62, -1, -1, -1, width=width)


@pytest.mark.parametrize("targets", ["", "ab", b"", b"ab", StrChild("x"), BytesChild(b"")])
def test_reject_single_text_targets(targets):
    with pytest.raises(TypeError, match=r"^targets must be an iterable of target sequences, not a single str/bytes$"):
        probe.reject_single_text_targets(targets)


@pytest.mark.parametrize("targets", [["ab"], ("ab",), (s for s in ["ab"]), bytearray(b"ab"), []])
def test_reject_single_text_targets_accepts_collections(targets):
    probe.reject_single_text_targets(targets)


# --- the two routes of the edit metrics and their width dispatch -------------


@pytest.mark.parametrize(
    "q, t, route",
    [
        (b"abc", "abc", (1, 3, 3)),
        ("ab\u00e9", b"abcd", (1, 3, 4)),
        (StrChild("abc"), BytesChild(b"x"), (1, 3, 1)),
        ("", "", (1, 0, 0)),
        ("abc", "ab\u010d", (16, 3, 3)),
        ("a\U0001f600", "b", (32, 2, 1)),
        (list(range(60)), list(range(67)), (8, 60, 67)),
        (list(range(60)), list(range(68)), (16, 60, 68)),
        ("abc", ["a"], (8, 3, 1)),
        (b"abc", [1, 2], (8, 3, 2)),
        (["x"] * 40000, ["x"] * 30000, (32, 40000, 30000)),
    ],
)
def test_edit_routes(q, t, route):
    assert probe.edit_route(q, t) == route


@pytest.mark.parametrize(
    "q, t, error, message",
    [
        (b"abc", "ab\u010d", TypeError, BYTES_STR),
        ("ab\u010d", b"abc", TypeError, BYTES_STR),
        (np.array([1, 2], dtype=np.uint8), b"ab", TypeError, NDARRAY),
        (bytearray(b"ab"), b"ab", TypeError, NDARRAY),
        (None, "ab", TypeError, "^query must be"),
    ],
)
def test_edit_route_errors(q, t, error, message):
    with pytest.raises(error, match=message):
        probe.edit_route(q, t)


@pytest.mark.parametrize("q", WIDTHS)
@pytest.mark.parametrize("t", WIDTHS)
def test_visit_table_slots(q, t):
    if q == t:
        assert probe.visit_widths(q, t) == q
    else:
        with pytest.raises(RuntimeError, match="^probe: mismatched token widths from preprocess$"):
            probe.visit_widths(q, t)
