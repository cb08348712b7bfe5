"""The module's start-up, its Python surface and its result classes."""
import subprocess
import sys
import textwrap

import pytest

import docstrings
import surface
from conftest import MODULES, module_name


def registered_names(module):
    return [name for name in vars(module) if not name.startswith("__")]


def test_module_docstring(module):
    assert module.__doc__ == MODULES[module_name(module)]["doc"]


def test_registrations_follow_the_table_order(avx2):
    table = surface.for_module(module_name(avx2))
    expected = surface.RESULT_CLASSES + [row[1] if row[0] == "class" else row[0] for row in table]
    names = registered_names(avx2)
    assert set(names) <= set(expected), sorted(set(names) - set(expected))
    assert names == [n for n in expected if n in names]


def test_result_classes_come_first(avx2):
    assert registered_names(avx2)[:2] == ["AlignmentResult", "AlignmentPath"]


@pytest.mark.parametrize("row", surface.FUNCTIONS, ids=lambda row: row[0])
def test_function_signature_and_docstring(avx2, row):
    own = surface.row_for(module_name(avx2), row[0])
    fn = getattr(avx2, row[0], None)
    if own is None:
        assert fn is None
        return
    if fn is None:
        pytest.skip(f"{row[0]} is not built yet")
    expected = surface.signature(own)
    if row[3]:
        expected += "\n\n" + docstrings.DOCSTRINGS[row[0]]
    assert fn.__doc__ == expected


def test_swar_table_has_101_functions_and_7_classes():
    table = surface.for_module("_swar")
    assert len([r for r in table if r[0] != "class"]) == 101
    assert len(surface.RESULT_CLASSES + [r for r in table if r[0] == "class"]) == 7


def test_swar_registers_what_avx2_does_less_the_batch_prepared_entries():
    avx2 = pytest.importorskip("quendril._avx2")
    swar = pytest.importorskip("quendril._swar")
    assert registered_names(swar) == [n for n in registered_names(avx2) if n not in surface.SWAR_ABSENT]
    for name in ("_prepare_smith_waterman_scores", "_PreparedScoreBatch", "_PreparedAffineScoreBatch"):
        with pytest.raises(AttributeError):
            getattr(swar, name)


@pytest.mark.parametrize("name", surface.CLASSES + ["AlignmentPath"])
def test_classes_cannot_be_constructed(avx2, name):
    cls = getattr(avx2, name, None)
    if cls is None:
        pytest.skip(f"{name} is not built yet")
    with pytest.raises(TypeError):
        cls()


def test_subinterpreter_import_is_refused(module):
    # The module declares multiple interpreters unsupported (3.12+).
    code = textwrap.dedent(f"""
        import sys
        try:
            import _xxsubinterpreters as interpreters
        except ImportError:
            sys.exit(77)
        interp = interpreters.create()
        try:
            interpreters.run_string(interp, "import {module.__name__}")
        except Exception as exc:
            print(type(exc).__name__, exc)
            sys.exit(0)
        sys.exit(1)
    """)
    proc = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True)
    if proc.returncode == 77 or sys.version_info < (3, 12):
        pytest.skip("no subinterpreter support in this Python")
    assert proc.returncode == 0, proc.stdout + proc.stderr
    assert "ImportError" in proc.stdout


def fresh_module_with_class(module, module_class):
    """Creates a second object of `module` whose attribute writes go through
    `module_class`, then runs the module body on it."""
    import importlib.util
    spec = importlib.util.find_spec(module.__name__)
    module = spec.loader.create_module(spec)
    module.__class__ = module_class
    spec.loader.exec_module(module)
    return module


def test_python_error_in_module_body_becomes_chained_import_error(module):
    import types

    class Refusing(types.ModuleType):
        def __setattr__(self, name, value):
            if name == "__doc__":
                raise KeyError("refused")
            super().__setattr__(name, value)

    with pytest.raises(ImportError, match="^Encountered an error while initializing the extension.$") as info:
        fresh_module_with_class(module, Refusing)
    assert isinstance(info.value.__cause__, KeyError)
    assert info.value.__context__ is info.value.__cause__


@pytest.mark.filterwarnings("ignore:nanobind. type .* was already registered")
def test_second_module_object_gets_its_own_body(module):
    import types

    class Plain(types.ModuleType):
        pass

    second = fresh_module_with_class(module, Plain)
    assert second.__doc__ == MODULES[module_name(module)]["doc"]
