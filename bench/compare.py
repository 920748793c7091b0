#!/usr/bin/env python3
"""Whole-process speed comparison of bmp2bw against a streaming floor, stb_image and ImageMagick.

One invocation builds what is missing (CMake, benchmarks on), makes the inputs, runs every
program on every input with the files in the page cache, checks that all shade outputs are
byte-identical, and prints median wall time, the ratio to the streaming floor and peak memory,
followed by the targets.

Usage: bench/compare.py [--build DIR] [--runs N] [--no-build] [--keep]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
import make_inputs  # noqa: E402  (the script's own folder, found only after the path is set)

PROGRAMS = ["tools/bmp2bw", "bench/streaming_floor", "bench/stb_equivalent", "bench/rescale_file"]
RESCALE_INPUT = "rgb24_4000x3000.bmp"
MIB = 1024 * 1024
GNU_TIME = "/usr/bin/time"  # Debian package time


def find_program(build, relative):
    path = os.path.join(build, relative)
    return path if os.access(path, os.X_OK) else None


def build_programs(build):
    subprocess.run(["cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                    "-DBWSHADE_BUILD_BENCHMARKS=ON", "-DBWSHADE_BUILD_TESTS=OFF"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "-j", str(min(8, os.cpu_count() or 1))],
                   check=True, stdout=subprocess.DEVNULL)


def find_imagemagick():
    """The real convert binary: a script of that name in front of it on PATH is not measured."""
    for name in ("magick", "convert"):
        for folder in os.environ.get("PATH", "").split(os.pathsep):
            path = os.path.join(folder, name)
            if os.access(path, os.X_OK) and not os.path.isdir(path):
                with open(os.path.realpath(path), "rb") as binary:
                    if binary.read(4) == b"\x7fELF":
                        return [path] if name == "convert" else [path, "convert"]
    return None


def run_once(command):
    """Wall seconds of one run."""
    with tempfile.TemporaryFile() as errors:
        actions = [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
                   (os.POSIX_SPAWN_DUP2, errors.fileno(), 2)]
        start = time.perf_counter()
        pid = os.posix_spawn(command[0], command, os.environ, file_actions=actions)
        _, status = os.waitpid(pid, 0)
        wall = time.perf_counter() - start
        code = os.waitstatus_to_exitcode(status)
        if code != 0:
            errors.seek(0)
            raise RuntimeError("%s failed (%d): %s" % (" ".join(command), code,
                                                       errors.read().decode(errors="replace")))
    return wall


def peak_kib(command):
    """Peak resident KiB of one run, from GNU time: a child of this interpreter would count the
    interpreter's own pages (Linux carries them over through exec); None without GNU time."""
    if not os.access(GNU_TIME, os.X_OK):
        return None
    with tempfile.NamedTemporaryFile("r") as report:
        subprocess.run([GNU_TIME, "-f", "%M", "-o", report.name] + command, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return int(report.read().split()[-1])


def measure(command, runs, warmups):
    for _ in range(warmups):
        run_once(command)
    wall = statistics.median(run_once(command) for _ in range(runs))
    return wall, peak_kib(command)


def megabytes(kib):
    return "%.1f" % (kib / 1024) if kib is not None else "-"


def file_bytes(path):
    with open(path, "rb") as handle:
        return handle.read()


def rows_for_input(name, programs, out):
    """(label, command or None, output path, reason when skipped) for one shade input."""
    bits = make_inputs.INPUTS[name][2]
    inp = os.path.join(programs["inputs"], name)
    rows = []
    for label, key in (("bmp2bw (export)", "tools/bmp2bw"), ("streaming floor", "bench/streaming_floor"),
                       ("stb_image equivalent", "bench/stb_equivalent")):
        target = os.path.join(out, "%s.%s.bmp" % (name, key.split("/")[-1]))
        program = programs[key]
        if program is None:
            rows.append((label, None, target, "not built"))
        elif key == "bench/stb_equivalent" and bits == 16:
            rows.append((label, None, target, "stb_image widens 16-bit channels otherwise"))
        else:
            rows.append((label, [program, inp, target], target, None))
    return rows


def print_table(title, lines):
    print("\n" + title)
    widths = [max(len(str(line[i])) for line in lines) for i in range(len(lines[0]))]
    for k, line in enumerate(lines):
        print("  " + "  ".join(str(cell).ljust(widths[i]) if i == 0 else str(cell).rjust(widths[i])
                               for i, cell in enumerate(line)))
        if k == 0:
            print("  " + "  ".join("-" * w for w in widths))


def verdict(ok):
    return "met" if ok else "NOT met"


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build-bench"),
                        help="CMake build folder (default: build-bench in the repo)")
    parser.add_argument("--inputs", help="folder of the inputs (default: BUILD/bench-inputs)")
    parser.add_argument("--runs", type=int, default=11, help="timed runs per row (default 11)")
    parser.add_argument("--warmups", type=int, default=2, help="untimed runs first (default 2)")
    parser.add_argument("--no-build", action="store_true", help="use the build folder as it is")
    parser.add_argument("--keep", action="store_true", help="keep the outputs (printed folder)")
    args = parser.parse_args(argv)

    build = os.path.abspath(args.build)
    if not args.no_build:
        build_programs(build)
    programs = {p: find_program(build, p) for p in PROGRAMS}
    programs["inputs"] = os.path.abspath(args.inputs or os.path.join(build, "bench-inputs"))
    missing = [n for n in make_inputs.INPUTS
               if not os.path.exists(os.path.join(programs["inputs"], n))]
    if missing:
        print("making inputs in %s: %s" % (programs["inputs"], ", ".join(missing)))
        make_inputs.main(["--out", programs["inputs"], "--only"] + missing)
    if programs["tools/bmp2bw"] is None:
        sys.exit("bmp2bw is not built in %s" % build)

    out = tempfile.mkdtemp(prefix="bwshade-bench-")
    print("runs per row: %d median (after %d warm-up runs), outputs in %s"
          % (args.runs, args.warmups, out))
    results = {}
    lines = [("input", "program", "median ms", "x floor", "peak MiB", "output")]
    identical = True
    for name in make_inputs.INPUTS:
        floor_time = None
        reference = None
        for label, command, target, reason in rows_for_input(name, programs, out):
            if command is None:
                lines.append((name, label, "-", "-", "-", "skipped: " + reason))
                continue
            wall, peak = measure(command, args.runs, args.warmups)
            results[(name, label)] = (wall, peak)
            if label == "streaming floor":
                floor_time = wall
            produced = file_bytes(target)
            if reference is None:
                reference, same = produced, "reference"
            else:
                same = "identical" if produced == reference else "DIFFERS"
                identical = identical and produced == reference
            lines.append([name, label, "%.1f" % (wall * 1e3), None, megabytes(peak), same])
        for line in lines:
            if line[0] == name and line[3] is None:
                line[3] = "%.2f" % (float(line[2]) / 1e3 / floor_time) if floor_time else "-"
    print_table("Shade conversion (all outputs must be byte-identical)", lines)

    rescale_lines = [("program", "median ms", "peak MiB", "note")]
    inp = os.path.join(programs["inputs"], RESCALE_INPUT)
    magick = find_imagemagick()
    candidates = [("ImageMagick convert -resize 50%",
                   magick + [inp, "-resize", "50%", os.path.join(out, "magick.bmp")] if magick else None,
                   "ImageMagick not installed"),
                  ("bwshade Rescale('P', 50)",
                   [programs["bench/rescale_file"], inp, os.path.join(out, "rescale.bmp")]
                   if programs["bench/rescale_file"] else None,
                   "no rescale_file: Rescale not in the library")]
    for label, command, reason in candidates:
        if command is None:
            rescale_lines.append((label, "-", "-", "skipped: " + reason))
            continue
        wall, peak = measure(command, args.runs, args.warmups)
        results[label] = (wall, peak)
        rescale_lines.append((label, "%.1f" % (wall * 1e3), megabytes(peak), ""))
    print_table("Rescale of %s to half size (load, resample, save)" % RESCALE_INPUT, rescale_lines)

    print("\nTargets (ratios from this run)")
    main_input = "rgb24_4000x3000.bmp"
    export = results.get((main_input, "bmp2bw (export)"))
    floor = results.get((main_input, "streaming floor"))
    stb = results.get((main_input, "stb_image equivalent"))
    if export and floor:
        ratio = export[0] / floor[0]
        print("  export / floor on %s: %.2f (target <= 1.0): %s" % (main_input, ratio, verdict(ratio <= 1.0)))
    if export and stb:
        speedup = stb[0] / export[0]
        print("  stb_image / export: %.2f (target >= 3): %s" % (speedup, verdict(speedup >= 3)))
    # The 2 MiB allowance is for the process itself, so the limit means something for big pictures.
    for name in make_inputs.INPUTS:
        run = results.get((name, "bmp2bw (export)"))
        width, height = make_inputs.INPUTS[name][:2]
        if run and run[1] is not None and width * height >= 4000 * 3000:
            limit = 1.1 * 4 * width * height + 2 * MIB
            peak = run[1] * 1024
            print("  export peak memory on %s: %.1f MiB, limit %.1f MiB: %s"
                  % (name, peak / MIB, limit / MIB, verdict(peak <= limit)))
    ours, theirs = results.get("bwshade Rescale('P', 50)"), results.get("ImageMagick convert -resize 50%")
    if ours and theirs:
        print("  Rescale / ImageMagick: %.2f (target < 1): %s"
              % (ours[0] / theirs[0], verdict(ours[0] < theirs[0])))
    else:
        print("  Rescale / ImageMagick: not measured (a program is missing, see above)")
    print("  all shade outputs identical: %s" % ("yes" if identical else "NO"))
    if not args.keep:
        shutil.rmtree(out)
    return 0 if identical else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
