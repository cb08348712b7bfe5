import importlib
import importlib.util
import shutil

import pytest

try:
    import tqdm
except ImportError:
    tqdm = None
else:
    # tqdm's monitor thread comes and goes on its own clock; the tests that
    # count threads must see only the workers of the module under test.
    tqdm.tqdm.monitor_interval = 0

# Every module the project builds, and what the module-specific tests expect
# of each: its docstring and, where its backend needs a processor feature, the
# message of its gate on a processor without it.
MODULES = {
    "_avx2": {"doc": "x86 AVX2 alignment backend.",
              "gate": "x86 AVX2 backend is not available on this machine"},
    "_swar": {"doc": "64-bit SWAR Farrar alignment backend.", "gate": None},
}
# The modules of this build; a developer build may not have made them all.
AVAILABLE = [name for name in MODULES if importlib.util.find_spec(f"quendril.{name}") is not None]


@pytest.fixture(scope="session", params=AVAILABLE)
def module(request):
    """Each module under test in turn."""
    return importlib.import_module(f"quendril.{request.param}")


@pytest.fixture(scope="session")
def avx2(module):
    """The module under test, under the fixture name most tests use."""
    return module


def module_name(module):
    return module.__name__.rsplit(".", 1)[-1]


def pytest_terminal_summary(terminalreporter):
    # The no-AVX2 tests skip without the emulator; a skip in a long list is
    # easy to miss, so the summary says what was not checked.
    if shutil.which("qemu-x86_64") is None:
        terminalreporter.section("NOT CHECKED: modules on a processor without AVX2", sep="!", red=True, bold=True)
        terminalreporter.line(
            "qemu-x86_64 is not installed, so test_no_avx2.py did not run: nothing verified that the modules "
            "import and answer correctly without AVX2. Install qemu-user (e.g. apt-get install qemu-user) to run it.",
            red=True, bold=True)


def avx2_only(module, why):
    """Skips the test on every module but `_avx2`: `why` says what only it has."""
    if module_name(module) != "_avx2":
        pytest.skip(f"_avx2 only: {why}")
