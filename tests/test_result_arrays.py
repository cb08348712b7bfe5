"""Numpy arrays returned by the batch functions: dtype, shape, ownership."""
import gc

import numpy as np
import pytest


@pytest.mark.parametrize("name, dtype", [
    ("levenshtein_scores", np.int64),
    ("jaro_winkler_similarities", np.float64),
    ("indel_normalized_scores", np.float64),
])
def test_result_arrays(avx2, name, dtype):
    fn = getattr(avx2, name)
    empty = fn("abc", [])
    assert empty.shape == (0,) and empty.dtype == dtype

    first = fn("abc", ["abd", "xyz", "abc"])
    second = fn("abc", ["abd", "xyz", "abc"])
    assert first.dtype == dtype and first.shape == (3,) and first.flags.c_contiguous
    assert first.flags.writeable
    first[0] = 42
    assert second[0] != 42  # each call owns its memory

    view = second[1:]
    expected = view.copy()
    del second
    gc.collect()
    np.testing.assert_array_equal(view, expected)  # the view keeps the memory alive
