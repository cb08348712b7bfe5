"""Every ```python sample of README.md runs as written on the built modules,
and prints exactly the lines its `# -> ` comments show, in order."""
import contextlib
import importlib
import io
import re
from pathlib import Path

import pytest

README = Path(__file__).resolve().parent.parent / "README.md"
EXPECTED = re.compile(r"#\s->\s(.*)$")


def samples():
    """(id, first line number, source) of each python block of the README."""
    found, heading, block, start = [], "top", None, 0
    for number, line in enumerate(README.read_text(encoding="utf-8").splitlines(), 1):
        if block is None:
            if line.startswith("#"):
                heading = re.sub(r"[^a-z0-9]+", "-", line.lstrip("#").strip().lower()).strip("-")
            elif line.strip() == "```python":
                block, start = [], number + 1
        elif line.strip() == "```":
            found.append((f"{heading}-L{start}", start, "\n".join(block) + "\n"))
            block = None
        else:
            block.append(line)
    assert block is None, "unterminated code block in README.md"
    return found


SAMPLES = samples()


def avx2_computes():
    try:
        importlib.import_module("quendril._avx2").smith_waterman_score("a", "a")
    except RuntimeError:
        return False
    return True


def test_readme_samples_are_found():
    assert len(SAMPLES) >= 10


@pytest.mark.parametrize("start,source", [s[1:] for s in SAMPLES], ids=[s[0] for s in SAMPLES])
def test_sample(start, source):
    # A sample that picks its module itself runs anywhere.
    if "import quendril._avx2 as q" in source and "except RuntimeError" not in source and not avx2_computes():
        pytest.skip("the sample needs a processor with AVX2")
    expected = [m.group(1).rstrip() for m in map(EXPECTED.search, source.splitlines()) if m]
    # Blank lines keep the line numbers of a failing sample's traceback true.
    code = compile("\n" * (start - 1) + source, str(README), "exec")
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        exec(code, {"__name__": "__readme__"})
    assert [line.rstrip() for line in out.getvalue().splitlines()] == expected
