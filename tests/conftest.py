import importlib

import pytest


@pytest.fixture(scope="session")
def avx2():
    return importlib.import_module("quendril._avx2")
