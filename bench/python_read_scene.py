#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Reading a scene from Python: vekorvo.read_scene beside the attribute tool's `dump --json`
parsed with json, and beside xml.etree.ElementTree.iterparse reading the same attributes by
hand; then the peak memory of read_scene over a large scene.

    /usr/bin/python3 bench/python_read_scene.py [--build build/release] [--elements 100000]
                                                [--large 1000000] [--repeat 5]

Each way runs --repeat times, interleaved; the median is reported. Peak memory is the maximum
resident set of a fresh process that reads the large scene, beside what it held once vekorvo was
imported.
"""

import argparse
import json
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

import python_scenes

XSI = "http://www.w3.org/2001/XMLSchema-instance"
XSI_TYPE = "{%s}type" % XSI
OBJECT = """<Object name="part {n}">
  <GeneralAttributes xsi:type="GeneralAttributes" visible="true" selectable="false"/>
  <SurfaceAttributes xsi:type="SurfaceAttributes"><Color red="40" green="70" blue="160" alpha="128"/></SurfaceAttributes>
  <LineAttributes xsi:type="LineAttributes" lineType="dashed" thickness="0.35"><Color red="200" green="40" blue="10"/></LineAttributes>
  <PointAttributes symbol="star"><Color red="220" green="150" blue="0"/></PointAttributes>
</Object>
"""


def write_scene(path, elements):
    """A scene of `elements` attribute elements, four to an object."""
    with open(path, "w") as scene:
        scene.write(f'<Scene xmlns:xsi="{XSI}">\n')
        objects = elements // 4
        for start in range(0, objects, 1000):
            scene.write("".join(OBJECT.format(n=n) for n in range(start, min(objects, start + 1000))))
        scene.write("</Scene>\n")


def with_vekorvo(path, tool):
    import vekorvo
    read = 0
    for item in vekorvo.read_scene(path):
        record = item.record
        read += record is not None and (record.color is not None or record.show is not None)
    return read


def with_tool_json(path, tool):
    output = subprocess.run([tool, "dump", str(path), "--json"], capture_output=True,
                            check=False).stdout
    read = 0
    for line in output.splitlines():
        values = json.loads(line).get("set", {})
        read += "colour" in values or "show" in values
    return read


def colour(element):
    color = element.find("Color")
    if color is None:
        return None
    return tuple(int(color.get(name)) for name in ("red", "green", "blue") if color.get(name))


def with_iterparse(path, tool):
    # The attributes taken by hand: kind by type attribute or tag, the colour child, the texts.
    read = 0
    depth = 0
    for event, element in ET.iterparse(path, events=("start", "end")):
        if event == "start":
            depth += 1
            continue
        depth -= 1
        kind = element.get(XSI_TYPE)
        if kind == "GeneralAttributes":
            values = (element.get("visible") != "false", element.get("selectable") != "false")
        elif kind == "SurfaceAttributes":
            values = colour(element)
        elif kind == "LineAttributes":
            values = (colour(element), element.get("lineType"), element.get("thickness"))
        elif element.tag == "PointAttributes":
            values = (colour(element), element.get("symbol"))
        else:
            if depth == 1:
                element.clear()
            continue
        read += values is not None
    return read


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", type=pathlib.Path, default=pathlib.Path("build/release"))
    parser.add_argument("--elements", type=int, default=100_000)
    parser.add_argument("--large", type=int, default=1_000_000)
    parser.add_argument("--repeat", type=int, default=5)
    options = parser.parse_args()
    sys.path.insert(0, str(options.build / "python"))
    tool = str(options.build / "tool" / "vek_attribute_tool")

    ways = {"vekorvo.read_scene": with_vekorvo, "tool dump --json + json": with_tool_json,
            "ElementTree.iterparse by hand": with_iterparse}
    with tempfile.TemporaryDirectory() as folder:
        path = pathlib.Path(folder) / "scene.xml"
        write_scene(path, options.elements)
        times = {name: [] for name in ways}
        for _ in range(options.repeat):
            for name, way in ways.items():
                start = time.perf_counter()
                read = way(path, tool)
                times[name].append(time.perf_counter() - start)
                assert read == options.elements, (name, read)
        size = path.stat().st_size
        print(f"{options.elements} attribute elements, {size / 1e6:.1f} MB, median of "
              f"{options.repeat}:")
        ours = statistics.median(times["vekorvo.read_scene"])
        for name, samples in times.items():
            median = statistics.median(samples)
            print(f"  {name:32} {median * 1e3:8.1f} ms  {median * 1e9 / options.elements:7.0f} "
                  f"ns/element  {median / ours:5.2f}x read_scene")

        path.unlink()
        large = pathlib.Path(folder) / "large.xml"
        write_scene(large, options.large)
        read, before, peak = python_scenes.peak_memory(large, options.build)
        assert read == options.large
        print(f"read_scene over {options.large} elements ({large.stat().st_size / 1e6:.0f} MB): "
              f"peak resident set {peak / 1e6:.1f} MB, {before / 1e6:.1f} MB of it held after "
              f"the import")


if __name__ == "__main__":
    main()
