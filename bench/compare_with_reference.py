#!/usr/bin/env python3
"""Compares the bytes that this build writes with those of a reference build.

For every input (the BMP Suite, the variant fixtures and a few benchmark inputs) it runs the
export (BMP2BWShade of each build's shared library, through ctypes) and bmp2bw with each option
combination, and reports every input and form where the two outputs differ, including a failure
on one side only. Exit status 1 when anything differs.
"""
import argparse
import concurrent.futures
import ctypes
import pathlib
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent

# Every output choice of bmp2bw alone, and the combinations that take different engine paths
# (streamed, placed, held; dithered by index; run-length coded; fitted).
INDEXED = [["--depth", d] for d in ("1", "4", "8")]
DITHERS = [["--dither", m] for m in ("none", "fs", "atkinson", "bayer")]
FORMS = (
    [[]]
    + [["--no-shade"], ["--v5"], ["--top-down"], ["--fit", "37"], ["--fit", "300"]]
    + [depth + dither + grey for depth in INDEXED for dither in DITHERS
       for grey in ([], ["--grey"])]
    + [depth + extra for depth in INDEXED for extra in (["--top-down"], ["--v5"], ["--no-shade"])]
    + [["--depth", d, "--rle"] + dither for d in ("4", "8") for dither in DITHERS]
    + [["--depth", d] + extra for d in ("16", "24", "32")
       for extra in ([], ["--v5"], ["--top-down"], ["--no-shade"])]
    + [["--depth", "16", "--555"], ["--depth", "16", "--555", "--top-down"]]
    + [["--fit", "64", "--depth", "1", "--dither", "atkinson", "--top-down"],
       ["--fit", "64", "--depth", "8", "--rle", "--grey"],
       ["--keep-partial"], ["--keep-partial", "--depth", "4", "--dither", "fs"],
       ["--keep-partial", "--depth", "8", "--rle"]]
)
# The large benchmark inputs take the default form and a few others only.
LARGE_FORMS = [[], ["--depth", "1"], ["--depth", "8", "--rle"], ["--top-down"],
               ["--depth", "4", "--dither", "atkinson", "--top-down"]]


def run_bmp2bw(binary, form, source, output):
    if output.exists():
        output.unlink()
    done = subprocess.run([str(binary), "-q", *form, str(source), str(output)],
                          capture_output=True)
    data = output.read_bytes() if output.exists() else None
    return done.returncode, data


def run_export(library, source, output):
    if output.exists():
        output.unlink()
    library.BMP2BWShade(str(source), str(output))
    return output.read_bytes() if output.exists() else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=ROOT / "build", type=pathlib.Path)
    parser.add_argument("--reference", default=pathlib.Path("/work/ref-a8980a3/build"),
                        type=pathlib.Path)
    parser.add_argument("--jobs", default=6, type=int)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="bwshade-compare-") as folder:
        return compare_in(args, pathlib.Path(folder))


def compare_in(args, work):
    subprocess.run([sys.executable, str(HERE / "make_inputs.py"), "--out", str(work / "bench"),
                    "--only", "rgb24_997x743.bmp", "pal8_4000x3000.bmp", "rgb565_4000x3000.bmp"],
                   check=True, capture_output=True)
    small = sorted((ROOT / "tests/data/bmpsuite").glob("*/*.bmp")) + sorted(
        (ROOT / "tests/data/variants").glob("*.bmp")) + [work / "bench/rgb24_997x743.bmp"]
    large = [work / "bench/pal8_4000x3000.bmp", work / "bench/rgb565_4000x3000.bmp"]

    builds = {"new": args.build, "ref": args.reference}
    libraries = {name: ctypes.CDLL(str(path / "libbwshade.so")) for name, path in builds.items()}
    for library in libraries.values():
        library.BMP2BWShade.argtypes = [ctypes.c_wchar_p, ctypes.c_wchar_p]

    differences = []
    for source in small + large:
        outputs = {name: run_export(library, source, work / f"export-{name}.bmp")
                   for name, library in libraries.items()}
        if outputs["new"] != outputs["ref"]:
            differences.append(f"export {source}")

    jobs = [(form, source) for source in small for form in FORMS]
    jobs += [(form, source) for source in large for form in LARGE_FORMS]

    def compare(numbered):
        number, (form, source) = numbered
        results = {name: run_bmp2bw(path / "tools/bmp2bw", form, source,
                                    work / f"out-{number}-{name}.bmp")
                   for name, path in builds.items()}
        for name in builds:
            output = work / f"out-{number}-{name}.bmp"
            if output.exists():
                output.unlink()
        same = results["new"] == results["ref"]
        return same and results["new"][1] is not None, (
            None if same else f"bmp2bw {' '.join(form)} {source}")

    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        compared = list(pool.map(compare, enumerate(jobs)))
    differences += [d for _, d in compared if d is not None]
    written = sum(1 for w, _ in compared if w)

    runs = len(small + large) + len(jobs)
    print(f"{runs} runs of each build over {len(small) + len(large)} inputs, "
          f"{len(FORMS)} bmp2bw forms ({written} pictures written alike, the rest refused "
          f"alike): {len(differences)} differ")
    for difference in differences:
        print("  " + difference)
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
