"""Fails the build when a module that must run on baseline x86-64 contains an
instruction on a ymm or zmm register (AVX code linked in by mistake).

usage: check_no_avx.py OBJDUMP MODULE
"""
import subprocess
import sys


def main():
    objdump, module = sys.argv[1], sys.argv[2]
    out = subprocess.run([objdump, "-d", "--no-show-raw-insn", module], check=True, capture_output=True,
                         text=True).stdout
    wide = [line.strip() for line in out.splitlines() if "%ymm" in line or "%zmm" in line]
    if wide:
        print(f"{module}: {len(wide)} instructions on AVX registers, first: {wide[0]}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
