#!/usr/bin/env python3
"""host.py: calls the bwshade export from Python through ctypes.

Usage: host.py INPUT.bmp OUTPUT.bmp [LIBRARY]

LIBRARY defaults to "libbwshade.so", which the dynamic loader finds in its usual places or
through LD_LIBRARY_PATH (for example LD_LIBRARY_PATH=/tmp/bwshade-prefix/lib).
"""

import ctypes
import sys


def load_bwshade(library):
    bwshade = ctypes.CDLL(library)
    bwshade.BMP2BWShade.argtypes = [ctypes.c_wchar_p, ctypes.c_wchar_p]
    bwshade.BMP2BWShade.restype = ctypes.c_int
    return bwshade


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(f"usage: {sys.argv[0]} INPUT.bmp OUTPUT.bmp [LIBRARY]")
    input_path, output_path = sys.argv[1], sys.argv[2]
    bwshade = load_bwshade(sys.argv[3] if len(sys.argv) == 4 else "libbwshade.so")
    # ctypes passes each str as a wchar_t string; the export always answers 999.
    result = bwshade.BMP2BWShade(input_path, output_path)
    print(f"BMP2BWShade returned {result}")


if __name__ == "__main__":
    main()
