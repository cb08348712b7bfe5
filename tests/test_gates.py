"""Argument gates shared by the entry points: the gap pair, `width`, and the
binding layer's positional/keyword rules."""
import numpy as np
import pytest

from reference.align import sw_score

Q, T = "GATTACAGATTACA", "GACTTACAGTTTACA"


@pytest.mark.parametrize("kwargs, open_, extend", [
    (dict(gap_score=-3), -3, -3),
    (dict(gap_score=-1, gap_open_score=-5), -5, -5),
    (dict(gap_score=-3, gap_extend_score=-1), -3, -1),
    (dict(gap_open_score=-4, gap_extend_score=-2), -4, -2),
    (dict(gap_open_score=np.int64(-2)), -2, -2),
    (dict(gap_open_score=True), 1, 1),
])
def test_gap_pair_resolution(avx2, kwargs, open_, extend):
    expected = sw_score(Q, T, 2, -1, open_, extend)
    assert avx2.smith_waterman_score(Q, T, **kwargs) == expected


@pytest.mark.parametrize("kwargs", [
    dict(gap_open_score=2.0),
    dict(gap_extend_score=-1.0),
    dict(gap_open_score="x"),
    dict(gap_open_score=2**63),
    dict(width=-8),
    dict(width=2**32),
    dict(width=8.0),
])
def test_unconvertible_optional_arguments(avx2, kwargs):
    with pytest.raises(RuntimeError, match="^std::bad_cast$"):
        avx2.smith_waterman_score("ab", "ab", **kwargs)


def test_width_beyond_31_bits_reaches_the_width_rules(avx2):
    # Accepted by the unsigned cast, then refused as a negative width.
    with pytest.raises(ValueError):
        avx2.smith_waterman_score("ab", "ab", width=2**32 - 8)


def test_only_query_and_target_are_positional(avx2):
    with pytest.raises(TypeError):
        avx2.smith_waterman_score("ab", "ab", 2)
    with pytest.raises(TypeError):
        avx2.smith_waterman_score("ab", "ab", match_score=2.0)


def test_top_k_keyword_rules(avx2):
    targets = ["apple", "ample", "maple", "apply"]
    assert avx2.levenshtein_top_k("appel", targets, 3) == avx2.levenshtein_top_k("appel", targets, k=3)
    with pytest.raises(TypeError):
        avx2.jaro_winkler_top_k("appel", targets, 3)
    with pytest.raises(TypeError):
        avx2.hamming_top_k("abc", ["abd"], k=-1)
    with pytest.raises(TypeError):
        avx2.extract("appel", targets)
    with pytest.raises(TypeError):
        avx2.cdist_top_k_one_query("appel", targets, scorer=1)


def test_signed_variant_reaches_the_encoder(avx2):
    # `variant` is a signed 32-bit int: -1 passes the binding layer.
    assert isinstance(avx2.metaphone("x", variant=-1), str)


def test_backend_descriptor_gate_and_entry_tags():
    # A stand-in backend installed in a probe module: its probe decides the
    # gate, its message is the gate's error, and its tags decide which
    # optional entries a module body registers.
    probe = pytest.importorskip("quendril._input_probe", reason="the input probe is built by developer builds only")
    assert probe.stand_in_backend(True) == (True, False)
    with pytest.raises(RuntimeError, match="^stand-in backend refuses this machine$"):
        probe.stand_in_backend(False)
