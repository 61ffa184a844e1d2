# SPDX-License-Identifier: MIT
"""First steps with vekorvo: read the sample scene, then write a line's attributes."""

import sys

import vekorvo
from vekorvo import Kind, Record

path = sys.argv[1] if len(sys.argv) > 1 else "examples/data/scene.xml"
try:
    with vekorvo.read_scene(path) as items:
        for item in items:
            if item.error is not None:
                print(f"{item.line}:{item.column} {item.path}: refused: {item.reason}")
            elif item.kind == "line":
                record = item.record
                print(f"{item.path} {record.color} {record.line_type!r} {record.width_mm} mm")
            elif item.kind == "general":
                print(item.path, "visible" if item.record.visible else "hidden")
except FileNotFoundError as error:
    sys.exit(f"no scene at {error.filename}")
except vekorvo.ParseError as error:
    sys.exit(f"{path}:{error.line}:{error.column}: {error.message}")

record = Record(color=(200, 40, 10), line_type=vekorvo.LineType.DASHED, width=7)
print(vekorvo.write_line(record, Kind.LINE, "LineAttributes").to_xml())
