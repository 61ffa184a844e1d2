#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Python module against its bars, on generated scenes of N objects (one line attributes
element each):

- threads: 4 threads reading 4 files beside 1 thread reading 1 (the throughput ratio), for
  read_scene (each item taken) and read_scene_table;
- read_scene per element beside the C++ scene reader it wraps (vek_scene_baseline scene);
- read_scene_table per element beside lxml's iterparse reading the same attributes into rows;
- the peak resident set of read_scene at 10^4, 10^5 and N objects.

    /usr/bin/python3 bench/python_bars.py [--build build/release] [--bench build/bench]
                                          [--objects 1000000] [--repeat 5] [--threads 4]

--bench names the bench preset's build, for vek_scene_baseline (`cmake --preset bench &&
cmake --build build/bench --target vek_scene_baseline`); without it that row is left out. Each
way runs --repeat times, alternated; medians are reported, with the cores free at the start.
"""

import argparse
import collections
import pathlib
import statistics
import subprocess
import sys
import threading
import time

import python_scenes


def drain(vekorvo, path):
    # Each item is made and dropped, as a loop that looks at items does.
    collections.deque(vekorvo.read_scene(path), maxlen=0)


def table(vekorvo, path):
    vekorvo.read_scene_table(path)


def in_threads(work, vekorvo, paths):
    threads = [threading.Thread(target=work, args=(vekorvo, path)) for path in paths]
    start = time.perf_counter()
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return time.perf_counter() - start


def with_lxml(path):
    # The attributes the table holds, taken by hand into one tuple a row: kind, owner, line,
    # colour, line type, thickness, symbol, show and pick states.
    from lxml import etree
    type_attribute = "{%s}type" % python_scenes.XSI
    rows = []
    for _, element in etree.iterparse(str(path), events=("end",), tag="Object"):
        owner = element.get("name")
        for child in element:
            kind = child.get(type_attribute) or child.tag
            color = child.find("Color")
            rgb = None if color is None else (int(color.get("red")), int(color.get("green")),
                                              int(color.get("blue")))
            alpha = None if color is None or color.get("alpha") is None else int(color.get("alpha"))
            thickness = child.get("thickness")
            rows.append((kind, owner, child.sourceline, rgb, alpha, child.get("lineType"),
                         None if thickness is None else float(thickness), child.get("symbol"),
                         child.get("visible") != "false", child.get("selectable") != "false"))
        element.clear()
        while element.getprevious() is not None:
            del element.getparent()[0]
    return len(rows)


def timed(way, samples, repeat):
    for _ in range(repeat):
        for name, run in way.items():
            start = time.perf_counter()
            run()
            samples.setdefault(name, []).append(time.perf_counter() - start)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", type=pathlib.Path, default=pathlib.Path("build/release"))
    parser.add_argument("--bench", type=pathlib.Path, default=pathlib.Path("build/bench"))
    parser.add_argument("--objects", type=int, default=1_000_000)
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--threads", type=int, default=4)
    options = parser.parse_args()
    sys.path.insert(0, str(options.build / "python"))
    import vekorvo

    usable, free = python_scenes.cores_free()
    baseline = options.bench / "bench" / "vek_scene_baseline"
    rows = []
    with python_scenes.scratch_folder() as folder:
        paths = [pathlib.Path(folder) / f"scene{n}.xml" for n in range(options.threads)]
        for number, path in enumerate(paths):
            python_scenes.write_scene(path, options.objects, seed=number)
        first = paths[0]
        elements = options.objects

        samples = {}
        ways = {
            "read_scene, 1 thread": lambda: drain(vekorvo, first),
            "read_scene, N threads": lambda: in_threads(drain, vekorvo, paths),
            "read_scene_table, 1 thread": lambda: table(vekorvo, first),
            "read_scene_table, N threads": lambda: in_threads(table, vekorvo, paths),
            "lxml iterparse": lambda: with_lxml(first),
        }
        if baseline.exists():
            ways["C++ scene reader"] = lambda: subprocess.run(
                [str(baseline), "scene", str(first)], check=True, stdout=subprocess.DEVNULL)
        timed(ways, samples, options.repeat)
        median = {name: statistics.median(values) for name, values in samples.items()}
        per = {name: value * 1e9 / elements for name, value in median.items()}
        n = options.threads
        for way in ["read_scene", "read_scene_table"]:
            ratio = n * median[f"{way}, 1 thread"] / median[f"{way}, N threads"]
            rows.append((f"{way}: {n} threads, {n} files / 1 thread, 1 file (throughput)",
                         ">= 3.0", f"{ratio:.2f}x"))
        if "C++ scene reader" in per:
            rows.append(("read_scene / C++ scene reader, per element", "<= 1.5",
                         f"{per['read_scene, 1 thread']:.0f} / {per['C++ scene reader']:.0f} ns"
                         f" = {per['read_scene, 1 thread'] / per['C++ scene reader']:.2f}x"))
        rows.append(("read_scene_table / lxml iterparse, per element", "<= 0.1",
                     f"{per['read_scene_table, 1 thread']:.0f} / {per['lxml iterparse']:.0f} ns"
                     f" = {per['read_scene_table, 1 thread'] / per['lxml iterparse']:.2f}x"))
        for path in paths:
            path.unlink()

        peaks = []
        for objects in sorted({10_000, 100_000, options.objects}):
            path = pathlib.Path(folder) / "peak.xml"
            python_scenes.write_scene(path, objects)
            read, before, peak = python_scenes.peak_memory(path, options.build)
            growth = peak - before
            assert read == objects
            peaks.append(f"{objects}: +{growth / 1e6:.1f} MB")
            path.unlink()
        rows.append(("read_scene peak resident set over the import", "flat", ", ".join(peaks)))

    print(f"{options.objects} objects a file, median of {options.repeat}; {usable} cores, "
          f"about {free:.1f} free at the start")
    for name, value in median.items():
        print(f"  {name:30} {value * 1e3:9.1f} ms")
    width = max(len(row[0]) for row in rows)
    print(f"\n{'what':{width}}  {'bar':7}  measured")
    for what, bar, measured in rows:
        print(f"{what:{width}}  {bar:7}  {measured}")


if __name__ == "__main__":
    main()
