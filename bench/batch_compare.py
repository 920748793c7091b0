#!/usr/bin/env python3
"""Batch speed of bmp2bw: -j 1, -j 8 and -j $(nproc) against xargs -P$(nproc) over one-file runs.

Makes 96 inputs of 1000 x 750 at 24 bits (make_inputs.py's picture), converts them all with
each command into a fresh directory, several times with the files in the page cache, checks
that every command wrote the same bytes, and prints median wall times and the targets:
-j 8 at least 4 x faster than -j 1, and -j $(nproc) within 1.2 x of xargs.

Usage: bench/batch_compare.py [--bmp2bw PATH] [--runs N] [--files N]
"""

import argparse
import filecmp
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


def timed(command, out):
    shutil.rmtree(out, ignore_errors=True)
    os.mkdir(out)
    start = time.perf_counter()
    subprocess.run(command, check=True, shell=isinstance(command, str))
    return time.perf_counter() - start


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bmp2bw", default=os.path.join(ROOT, "build", "tools", "bmp2bw"))
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--files", type=int, default=96)
    parser.add_argument("--dir", default=None,
                        help="where inputs and outputs go (default: the system's temporary folder)")
    args = parser.parse_args(argv)
    cores = os.cpu_count() or 1
    work = tempfile.mkdtemp(prefix="bwshade-batch-", dir=args.dir)
    try:
        inputs = os.path.join(work, "in")
        os.mkdir(inputs)
        first = os.path.join(inputs, "picture-000.bmp")
        make_inputs.write_input(first, 1000, 750, 24, 2835)
        names = [first]
        for i in range(1, args.files):
            names.append(os.path.join(inputs, "picture-%03d.bmp" % i))
            shutil.copyfile(first, names[-1])
        tool = args.bmp2bw
        commands = {
            "bmp2bw -j 1": lambda out: [tool, "-q", "-j", "1", "-o", out] + names,
            "bmp2bw -j 8": lambda out: [tool, "-q", "-j", "8", "-o", out] + names,
            "bmp2bw -j %d (nproc)" % cores: lambda out: [tool, "-q", "-j", str(cores), "-o", out]
            + names,
            "xargs -P%d, one file a run" % cores: lambda out: "ls %s/*.bmp | xargs -P%d -n 1 %s -o %s"
            % (inputs, cores, tool, out),
        }
        times = {name: [] for name in commands}
        outputs = {}
        for _ in range(args.runs):
            for name, command in commands.items():
                out = os.path.join(work, "out-%d" % len(outputs.setdefault(name, [None])))
                times[name].append(timed(command(out), out))
                outputs[name] = out
        reference = outputs["bmp2bw -j 1"]
        for name, out in outputs.items():
            same, different, missing = filecmp.cmpfiles(
                reference, out, [os.path.basename(n) for n in names], shallow=False)
            if different or missing or len(same) != len(names):
                sys.exit("%s wrote different files: %s" % (name, different + missing))
        medians = {name: statistics.median(values) for name, values in times.items()}
        print("%d files of 1000 x 750, %d cores, median of %d runs" % (len(names), cores, args.runs))
        for name, seconds in medians.items():
            print("  %-32s %7.1f ms  %5.2f x -j 1" % (
                name, seconds * 1000, medians["bmp2bw -j 1"] / seconds))
        names_ = list(medians)
        speedup = medians[names_[0]] / medians[names_[1]]
        versus_xargs = medians[names_[2]] / medians[names_[3]]
        print("target -j 8 >= 4 x faster than -j 1: %.2f x %s" % (
            speedup, "met" if speedup >= 4 else "MISSED"))
        print("target -j nproc within 1.2 x of xargs: %.2f x %s" % (
            versus_xargs, "met" if versus_xargs <= 1.2 else "MISSED"))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main(sys.argv[1:])
