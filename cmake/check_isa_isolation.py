"""Fails the build when an AVX2 object and a baseline object both define the
same weak (inline or template) symbol: the linker keeps one copy, and it may
hand the AVX2 one to a baseline caller on a machine without AVX2.

usage: check_isa_isolation.py NM --avx2 OBJ... --baseline OBJ...
"""
import subprocess
import sys

# Shared by every C++ object and identical in all of them.
HARMLESS = {"DW.ref.__gxx_personality_v0"}


def defined_symbols(nm, path, weak_only):
    out = subprocess.run([nm, "--defined-only", path], check=True, capture_output=True, text=True).stdout
    symbols = set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) < 3:
            continue
        kind, name = parts[-2], parts[-1]
        if kind in "WVu" or (not weak_only and kind.isupper()):
            symbols.add(name)
    return symbols


def demangle(names):
    out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True)
    return out.stdout.splitlines() if out.returncode == 0 else names


def main(argv):
    nm = argv[0]
    split = argv.index("--baseline")
    avx2_objects = set(argv[argv.index("--avx2") + 1:split])
    baseline_objects = [o for o in argv[split + 1:] if o not in avx2_objects]
    avx2_weak = {}
    for obj in avx2_objects:
        for name in defined_symbols(nm, obj, weak_only=True) - HARMLESS:
            avx2_weak.setdefault(name, obj)
    clashes = []
    for obj in baseline_objects:
        for name in defined_symbols(nm, obj, weak_only=False) & avx2_weak.keys():
            clashes.append((name, avx2_weak[name], obj))
    if clashes:
        names = demangle([c[0] for c in clashes])
        for (name, avx2_obj, obj), pretty in zip(clashes, names):
            print(f"error: {pretty} is emitted by {avx2_obj} (AVX2) and {obj} (baseline)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
