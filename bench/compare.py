#!/usr/bin/env python3
"""Whole-process speed comparison of bwshade against its peers, in one run.

One invocation builds what is missing (CMake, benchmarks on), makes the inputs, runs every
program with the files in the page cache and prints median wall time, ratios and peak memory:

  (a) the shade conversion: the export (through a minimal host, and through bmp2bw) against a
      streaming C filter (the floor), a plain C copy through user space, `cp` and the same job
      on stb_image; all shade outputs must be byte-identical;
  (b) saving at 8 bits with the standard table, and with a seeded random one, against Pillow's
      quantize(dither=NONE);
  (c) Rescale 'P' 200 and 'P' 50 (load, rescale, save) against Pillow's bilinear resize, and
      ImageMagick at 50 %; Rescale on 4 threads beside them;
  (d) LoadFromFile + SaveToFile at 24 bits against the streaming floor;
  (e) bmp2bw --no-shade --depth 1 and --depth 8 --dither fs, and Dither to 1 bit and to the
      standard 8-bit table, Floyd-Steinberg (load, dither, save), against Pillow's convert("1")
      and quantize(dither=FLOYDSTEINBERG), and ImageMagick's -dither FloydSteinberg -monochrome;
  (f) Resample Lanczos-3 to 800 x 600, on one thread and on four, against Pillow's
      resize(LANCZOS), each timed in its own process around the call alone;
  (g) Floyd-Steinberg to a seven-colour panel's palette (Dither, and bmp2bw --palette) against
      Pillow's quantize to it;
  (h) every other error-diffusion kernel and ordered method at 8 bits with the standard table and
      at 1 bit, beside Floyd-Steinberg;
  (i) bmp2bw --no-shade --fit 800x480 --depth 1 against Pillow's ImageOps.pad(LANCZOS, white)
      then convert("1"), each with its load and save;

followed by every target's ratio, each naming the floor or peer it is taken against (TARGETS).

Usage: bench/compare.py [--build DIR] [--runs N] [--warmups N] [--no-build] [--keep]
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

PROGRAMS = ["tools/bmp2bw", "bench/export_host", "bench/streaming_floor", "bench/stb_equivalent",
            "bench/rescale_file", "bench/palette_save", "bench/load_save_file", "bench/plain_copy",
            "bench/dither_file", "bench/dither_stream", "bench/resample_time"]
PHOTO = "rgb24_4000x3000.bmp"
LARGE = "rgb24_8000x6000.bmp"
MIB = 1024 * 1024
GNU_TIME = "/usr/bin/time"  # Debian package time
PILLOW_PEER = os.path.join(HERE, "pillow_peer.py")


def find_program(build, relative):
    path = os.path.join(build, relative)
    return path if os.access(path, os.X_OK) else None


def build_programs(build):
    subprocess.run(["cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                    "-DBWSHADE_BUILD_BENCHMARKS=ON", "-DBWSHADE_BUILD_TESTS=OFF"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "-j", str(min(8, os.cpu_count() or 1))],
                   check=True, stdout=subprocess.DEVNULL)


def find_elf(names):
    """The first real binary of these names on PATH: a script in front of it is not measured."""
    for name in names:
        for folder in os.environ.get("PATH", "").split(os.pathsep):
            path = os.path.join(folder, name)
            if os.access(path, os.X_OK) and not os.path.isdir(path):
                with open(os.path.realpath(path), "rb") as binary:
                    if binary.read(4) == b"\x7fELF":
                        return path
    return None


def find_imagemagick():
    path = find_elf(["magick", "convert"])
    if path is None:
        return None
    return [path, "convert"] if os.path.basename(path) == "magick" else [path]


def find_pillow_python():
    """An interpreter that imports PIL, started directly (version-manager shims cost 50 ms)."""
    for python in (sys.executable, "/usr/bin/python3", find_elf(["python3"])):
        if python and os.access(python, os.X_OK) and subprocess.run(
                [python, "-c", "import PIL"], stderr=subprocess.DEVNULL).returncode == 0:
            return python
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


class Runner:
    def __init__(self, runs, warmups):
        self.runs = runs
        self.warmups = warmups
        self.results = {}

    def measure(self, key, command):
        """(median wall seconds, peak KiB) of command, remembered under key."""
        for _ in range(self.warmups):
            run_once(command)
        wall = statistics.median(run_once(command) for _ in range(self.runs))
        self.results[key] = (wall, peak_kib(command))
        return self.results[key]

    def in_process(self, key, command):
        """The median milliseconds that command prints, timed by itself, remembered as seconds."""
        printed = subprocess.run(command, check=True, capture_output=True, text=True).stdout
        self.results[key] = (float(printed.split()[-1]) / 1e3, None)
        return self.results[key]

    def wall(self, key):
        result = self.results.get(key)
        return result[0] if result else None


def megabytes(kib):
    return "%.1f" % (kib / 1024) if kib is not None else "-"


def file_bytes(path):
    with open(path, "rb") as handle:
        return handle.read()


def same_bytes(a, b):
    """True or False when both files are there, None when one is missing."""
    if not (os.path.exists(a) and os.path.exists(b)):
        return None
    with open(a, "rb") as first, open(b, "rb") as second:
        return first.read() == second.read()


def print_table(title, lines):
    print("\n" + title)
    widths = [max(len(str(line[i])) for line in lines) for i in range(len(lines[0]))]
    for k, line in enumerate(lines):
        print("  " + "  ".join(str(cell).ljust(widths[i]) if i == 0 else str(cell).rjust(widths[i])
                               for i, cell in enumerate(line)))
        if k == 0:
            print("  " + "  ".join("-" * w for w in widths))


def ratio(a, b):
    return "%.2f" % (a / b) if a and b else "-"


def shade_rows(name, programs, out):
    """(label, command or None, output path or None, reason when skipped) for one shade input."""
    bits = make_inputs.INPUTS[name][2]
    inp = os.path.join(programs["inputs"], name)
    rows = []
    for label, key in (("export (export_host)", "bench/export_host"),
                       ("bmp2bw", "tools/bmp2bw"),
                       ("streaming floor", "bench/streaming_floor"),
                       ("stb_image equivalent", "bench/stb_equivalent")):
        target = os.path.join(out, "%s.%s.bmp" % (name, key.split("/")[-1]))
        program = programs[key]
        if program is None:
            rows.append((label, None, target, "not built"))
        elif key == "bench/stb_equivalent" and bits == 16:
            rows.append((label, None, target, "stb_image widens 16-bit channels otherwise"))
        else:
            rows.append((label, [program, inp, target], target, None))
    copy = programs["bench/plain_copy"]
    rows.append(("plain C copy", [copy, inp, os.path.join(out, name + ".copy.bmp")], None, None)
                if copy else ("plain C copy", None, None, "not built"))
    rows.append(("cp (copy only)", [programs["cp"], inp, os.path.join(out, name + ".cp.bmp")],
                 None, None) if programs["cp"] else ("cp (copy only)", None, None, "no cp"))
    return rows


def shade_table(runner, programs, out):
    lines = [("input", "program", "median ms", "x floor", "peak MiB", "output")]
    identical = True
    for name in make_inputs.INPUTS:
        reference = None
        first_line = len(lines)
        for label, command, target, reason in shade_rows(name, programs, out):
            if command is None:
                lines.append([name, label, "-", "-", "-", "skipped: " + reason])
                continue
            wall, peak = runner.measure((name, label), command)
            same = "-"
            if target is not None:
                produced = file_bytes(target)
                if reference is None:
                    reference, same = produced, "reference"
                else:
                    same = "identical" if produced == reference else "DIFFERS"
                    identical = identical and produced == reference
            lines.append([name, label, "%.1f" % (wall * 1e3), None, megabytes(peak), same])
        floor = runner.wall((name, "streaming floor"))
        for line in lines[first_line:]:
            if line[3] is None:
                line[3] = ratio(runner.wall((name, line[1])), floor)
    print_table("(a) Shade conversion (all shade outputs must be byte-identical)", lines)
    return identical


def peer_table(runner, title, rows):
    """rows: (key, label, command or None, reason, key of the row it is compared with or None)."""
    lines = [("program", "median ms", "peak MiB", "time / bwshade's")]
    for key, label, command, reason, _ in rows:
        if command is None:
            lines.append((label, "-", "-", "skipped: " + reason))
            continue
        runner.measure(key, command)
    for key, label, command, _, versus in rows:
        if command is None:
            continue
        wall, peak = runner.results[key]
        relation = ratio(wall, runner.wall(versus)) if versus else "-"
        lines.append((label, "%.1f" % (wall * 1e3), megabytes(peak), relation))
    print_table(title, lines)


def resample_table(runner, programs, photo, python, out, runs):
    """(f): the resampling call alone, timed inside each process (loading and saving left out)."""
    lines = [("program", "median ms in process", "time / Resample's")]
    rows = []
    timer = programs["bench/resample_time"]
    for key, label, threads in (
            ("resample lanczos", "bwshade Resample Lanczos-3", "1"),
            ("resample lanczos threads", "bwshade Resample Lanczos-3 on 4 threads", "4")):
        command = [timer, photo, "800", "600", threads, str(runs)] if timer else None
        rows.append((key, label, command))
    rows.append(("pillow lanczos", "Pillow resize(LANCZOS)",
                 [python, PILLOW_PEER, "lanczos-time", photo, os.path.join(out, "lanczos.bmp"),
                  "800", "600", str(runs)] if python else None))
    for key, label, command in rows:
        if command is None:
            lines.append((label, "-", "skipped: not built or no Pillow"))
            continue
        seconds, _ = runner.in_process(key, command)
        lines.append((label, "%.1f" % (seconds * 1e3),
                      ratio(seconds, runner.wall("resample lanczos"))))
    print_table("(f) Resampling %s to 800 x 600 with Lanczos-3 (the call alone)" % PHOTO, lines)


# The floors and peers every ratio is taken against, named as the output names them.
FLOOR = "the C streaming floor (1 MiB blocks of whole rows, one fread, shaded in place, one fwrite)"
COPY = "the plain C copy (1 MiB fread/fwrite through user space)"

# (what is timed, its key, what it is set against, that one's key, limit, whether at least):
# each ratio is the first time over the second.
TARGETS = [
    ("LoadFromFile + SaveToFile at 24 bits", "load save", FLOOR, (PHOTO, "streaming floor"),
     1.15, False),
    ("the export on %s" % PHOTO, (PHOTO, "export (export_host)"), COPY, (PHOTO, "plain C copy"),
     1.1, False),
    ("the export on %s" % LARGE, (LARGE, "export (export_host)"), COPY, (LARGE, "plain C copy"),
     1.1, False),
    ("the stb_image equivalent on %s" % PHOTO, (PHOTO, "stb_image equivalent"), "the export",
     (PHOTO, "export (export_host)"), 5, True),
    ("the export on %s" % PHOTO, (PHOTO, "export (export_host)"), FLOOR,
     (PHOTO, "streaming floor"), 0.8, False),
    ("the export on %s" % PHOTO, (PHOTO, "export (export_host)"),
     "cp (which copies inside the kernel)", (PHOTO, "cp (copy only)"), 2, False),
    ("bmp2bw on pal8_4000x3000.bmp", ("pal8_4000x3000.bmp", "bmp2bw"),
     "the export on pal8_4000x3000.bmp", ("pal8_4000x3000.bmp", "export (export_host)"), 1.1,
     False),
    ("Pillow quantize(dither=NONE)", "pillow quantize", "the 8-bit save with the standard table",
     "palette save", 2, True),
    ("Pillow quantize(dither=NONE), random table", "pillow quantize random",
     "the 8-bit save with a random table", "palette save random", 1.5, True),
    ("Pillow bilinear resize to 200 %", "pillow 200", "Rescale 'P' 200", "rescale 200", 2.5, True),
    ("Pillow bilinear resize to 50 %", "pillow 50", "Rescale 'P' 50", "rescale 50", 3.5, True),
    ("Pillow resize(LANCZOS) to 800 x 600, in process", "pillow lanczos",
     "Resample Lanczos-3, in process", "resample lanczos", 2, True),
    ("Pillow resize(LANCZOS) to 800 x 600, in process", "pillow lanczos",
     "Resample Lanczos-3 on 4 threads, in process", "resample lanczos threads", 2, True),
    ("Pillow quantize(dither=FLOYDSTEINBERG)", "pillow quantize fs",
     "8-bit Floyd-Steinberg Dither", "dither 8 fs", 2, True),
    ("Pillow quantize(dither=FLOYDSTEINBERG)", "pillow quantize fs",
     "bmp2bw --no-shade --depth 8 --dither fs", "bmp2bw 8 fs", 2, True),
    ("Pillow convert(\"1\")", "pillow monochrome", "1-bit Floyd-Steinberg Dither", "dither 1 fs",
     2, True),
    ("Pillow convert(\"1\")", "pillow monochrome", "bmp2bw --no-shade --depth 1 --dither fs",
     "bmp2bw 1 fs", 2.5, True),
    ("Pillow quantize(panel, dither=FLOYDSTEINBERG)", "pillow quantize panel fs",
     "Floyd-Steinberg Dither to the panel", "dither panel fs", 2, True),
    ("Pillow quantize(panel, dither=FLOYDSTEINBERG)", "pillow quantize panel fs",
     "bmp2bw --no-shade --palette (7 colours)", "bmp2bw panel fs", 2, True),
    ("Pillow convert(\"1\")", "pillow monochrome", "1-bit Floyd-Steinberg rows streamed",
     "stream 1 fs", 2, True),
    ("Pillow ImageOps.pad to 800 x 480 and convert(\"1\")", "pillow panel",
     "bmp2bw --no-shade --fit 800x480 --depth 1", "bmp2bw panel", 3, True),
]
KERNELS = ["atkinson", "jarvis", "stucki", "burkes", "sierra", "sierra2", "sierra-lite"]
for _depth, _limit in (("8", 1.5), ("1", 2)):
    TARGETS += [("%s-bit %s Dither" % (_depth, k), "dither %s %s" % (_depth, k),
                 "%s-bit Floyd-Steinberg Dither" % _depth, "dither %s fs" % _depth, _limit, False)
                for k in KERNELS]
PANEL = "000000,ffffff,00ff00,0000ff,ff0000,ffff00,ff8000"


def print_targets(runner):
    print("\nTargets (ratios from this run: the first time over the second)")
    for timed, key, against, against_key, limit, at_least in TARGETS:
        a, b = runner.wall(key), runner.wall(against_key)
        text = "%s / %s" % (timed, against)
        if not (a and b):
            print("  %s: not measured (a program is missing, see above)" % text)
            continue
        met = a / b >= limit if at_least else a / b <= limit
        print("  %s: %.2f (target %s %g): %s" % (text, a / b, ">=" if at_least else "<=", limit,
                                                 "met" if met else "NOT met"))
    # The streamed jobs: their peak memory must not grow with the picture.
    streamed = [((name, "export (export_host)"), "export on %s" % name) for name in (PHOTO, LARGE)]
    streamed += [("bmp2bw 1 fs", "bmp2bw 1-bit dithering"),
                 ("bmp2bw panel", "bmp2bw fit to an 800 x 480 panel at 1 bit"),
                 ("stream 1 fs", "rows streamed 1-bit dithering")]
    for key, text in streamed:
        run = runner.results.get(key)
        if run and run[1] is not None:
            peak = run[1] * 1024
            print("  %s peak memory: %.1f MiB, limit 8 MiB: %s"
                  % (text, peak / MIB, "met" if peak <= 8 * MIB else "NOT met"))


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
    programs["cp"] = find_elf(["cp"])
    programs["inputs"] = os.path.abspath(args.inputs or os.path.join(build, "bench-inputs"))
    missing = [n for n in make_inputs.INPUTS
               if not os.path.exists(os.path.join(programs["inputs"], n))]
    if missing:
        print("making inputs in %s: %s" % (programs["inputs"], ", ".join(missing)))
        make_inputs.main(["--out", programs["inputs"], "--only"] + missing)
    if programs["bench/export_host"] is None:
        sys.exit("export_host is not built in %s" % build)

    out = tempfile.mkdtemp(prefix="bwshade-bench-")
    print("runs per row: %d median (after %d warm-up runs), outputs in %s"
          % (args.runs, args.warmups, out))
    runner = Runner(args.runs, args.warmups)
    identical = shade_table(runner, programs, out)

    photo = os.path.join(programs["inputs"], PHOTO)
    python = find_pillow_python()
    magick = find_imagemagick()

    def output(*parts):
        return os.path.join(out, "-".join(parts) + ".bmp")

    def bwshade(key, *arguments):
        program = programs[key]
        name = key.split("/")[-1]
        return [program, photo, output(name, *arguments)] + list(arguments) if program else None

    def pillow(job, *arguments):
        if python is None:
            return None
        return [python, PILLOW_PEER, job, photo, output("pillow", job, *arguments)] + list(arguments)

    no_pillow = "no Python with Pillow (Debian: python3-pil)"
    peer_table(runner, "(b) Saving %s at 8 bits with the standard table" % PHOTO, [
        ("palette save", "bwshade ChangeBitDepth(8) + SaveToFile", bwshade("bench/palette_save"),
         "not built", None),
        ("pillow quantize", "Pillow quantize(palette, dither=NONE)", pillow("quantize"),
         no_pillow, "palette save")])
    peer_table(runner, "(b) Saving %s at 8 bits with a random 256-entry table" % PHOTO, [
        ("palette save random", "bwshade SaveToFile, random table",
         bwshade("bench/palette_save", "random"), "not built", None),
        ("pillow quantize random", "Pillow quantize(random palette, dither=NONE)",
         pillow("quantize", "random"), no_pillow, "palette save random")])
    for percent in ("200", "50"):
        # The targets are single-threaded; the row on threads shows what the bands add.
        rows = [("rescale " + percent, "bwshade Rescale('P', %s)" % percent,
                 bwshade("bench/rescale_file", "P", percent), "not built", None),
                ("rescale threads " + percent, "bwshade Rescale('P', %s) on 4 threads" % percent,
                 bwshade("bench/rescale_file", "P", percent, "4"), "not built",
                 "rescale " + percent),
                ("pillow " + percent, "Pillow resize(BILINEAR) to %s %%" % percent,
                 pillow("resize", percent), no_pillow, "rescale " + percent)]
        if percent == "50":
            rows.append(("magick 50", "ImageMagick convert -resize 50%",
                         magick + [photo, "-resize", "50%", os.path.join(out, "magick.bmp")]
                         if magick else None, "ImageMagick not installed", "rescale 50"))
        peer_table(runner, "(c) Rescale of %s to %s %% (load, resample, save)" % (PHOTO, percent),
                   rows)
    peer_table(runner, "(d) LoadFromFile + SaveToFile of %s at 24 bits" % PHOTO, [
        ("load save", "bwshade LoadFromFile + SaveToFile", bwshade("bench/load_save_file"),
         "not built", None),
        ((PHOTO, "streaming floor"), "streaming floor (reads, shades, writes)",
         [programs["bench/streaming_floor"], photo, os.path.join(out, "floor.bmp")],
         "not built", "load save")])

    bmp2bw = programs["tools/bmp2bw"]
    peer_table(runner, "(e) Floyd-Steinberg dithering of %s (load, dither, save)" % PHOTO, [
        ("bmp2bw 1 fs", "bmp2bw --no-shade --depth 1 --dither fs",
         [bmp2bw, "--no-shade", "--depth", "1", "--dither", "fs", photo,
          output("bmp2bw", "1", "fs")] if bmp2bw else None, "not built", "dither 1 fs"),
        ("stream 1 fs", "bwshade rows streamed through the row ditherer to 1 bit",
         bwshade("bench/dither_stream", "1", "fs"), "not built", None),
        ("dither 1 fs", "bwshade Dither to 1 bit", bwshade("bench/dither_file", "1", "fs"),
         "not built", None),
        ("pillow monochrome", "Pillow convert(\"1\")", pillow("monochrome"), no_pillow,
         "dither 1 fs"),
        ("magick monochrome", "ImageMagick -dither FloydSteinberg -monochrome",
         magick + [photo, "-dither", "FloydSteinberg", "-monochrome",
                   os.path.join(out, "magick-monochrome.bmp")] if magick else None,
         "ImageMagick not installed", "dither 1 fs"),
        ("bmp2bw 8 fs", "bmp2bw --no-shade --depth 8 --dither fs",
         [bmp2bw, "--no-shade", "--depth", "8", "--dither", "fs", photo,
          output("bmp2bw", "8", "fs")] if bmp2bw else None, "not built", "dither 8 fs"),
        ("dither 8 fs", "bwshade Dither to the standard 8-bit table",
         bwshade("bench/dither_file", "8", "fs"), "not built", None),
        ("pillow quantize fs", "Pillow quantize(palette, dither=FLOYDSTEINBERG)",
         pillow("quantize-fs"), no_pillow, "dither 8 fs")])
    peer_table(runner, "(g) Floyd-Steinberg to a seven-colour palette of %s" % PHOTO, [
        ("dither panel fs", "bwshade SetPalette(7 colours) + Dither at 4 bits",
         bwshade("bench/dither_file", "4", "fs", "--palette", PANEL), "not built", None),
        ("bmp2bw panel fs", "bmp2bw --no-shade --palette (7 colours), Floyd-Steinberg",
         [bmp2bw, "--no-shade", "--palette", PANEL, photo, output("bmp2bw", "panel", "fs")]
         if bmp2bw else None, "not built", "dither panel fs"),
        ("pillow quantize panel fs", "Pillow quantize(panel, dither=FLOYDSTEINBERG)",
         pillow("quantize-fs", "panel"), no_pillow, "dither panel fs")])
    for depth in ("8", "1"):
        peer_table(runner, "(h) The other kernels and ordered methods at %s bits on %s"
                   % (depth, PHOTO),
                   [("dither %s %s" % (depth, method), "bwshade Dither %s" % method,
                     bwshade("bench/dither_file", depth, method), "not built",
                     "dither %s fs" % depth)
                    for method in KERNELS + ["bayer", "blue-noise"]])

    resample_table(runner, programs, photo, python, out, args.runs)
    panel = "(i) %s to an 800 x 480 panel at 1 bit (load, fit, dither, save)" % PHOTO
    peer_table(runner, panel, [
        ("bmp2bw panel", "bmp2bw --no-shade --fit 800x480 --depth 1",
         [bmp2bw, "--no-shade", "--fit", "800x480", "--depth", "1", photo,
          output("bmp2bw", "panel")] if bmp2bw else None, "not built", None),
        ("pillow panel", "Pillow ImageOps.pad(LANCZOS, white).convert(\"1\")", pillow("panel"),
         no_pillow, "bmp2bw panel")])
    print_targets(runner)
    print("  all shade outputs identical: %s" % ("yes" if identical else "NO"))
    for depth in ("1", "8"):
        streamed = same_bytes(output("bmp2bw", depth, "fs"), output("dither_file", depth, "fs"))
        print("  bmp2bw's %s-bit output identical to Dither's: %s"
              % (depth, "yes" if streamed else "NO"))
        identical = identical and streamed is not False
    if not args.keep:
        shutil.rmtree(out)
    return 0 if identical else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
