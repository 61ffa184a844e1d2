# SPDX-License-Identifier: MIT
"""Everyday use of vekorvo, which must type-check under mypy --strict as it is written."""

import gzip
import io
import pathlib
from typing import Dict, List, Optional, Set

import vekorvo
from vekorvo import Element, Kind, Record, SceneItem


def colours(path: pathlib.Path) -> Dict[str, Optional[tuple[int, int, int]]]:
    found: Dict[str, Optional[tuple[int, int, int]]] = {}
    with vekorvo.read_scene(gzip.open(path)) as items:
        for item in items:
            if item.kind == "line" and item.record is not None:
                found[item.path] = item.record.color
    return found


def rows(path: str) -> List[Dict[str, object]]:
    return [item.as_dict() for item in vekorvo.read_scene(path)]


def write(path: pathlib.Path) -> None:
    record = Record(color=(200, 40, 10), line_type=vekorvo.LineType.DASHED, width=7)
    record.visible = True
    record.opacity = 128
    line: Optional[Element] = vekorvo.write_line(record, Kind.LINE, "LineAttributes")
    assert line is not None
    with vekorvo.SceneWriter(gzip.open(path, "wb")) as writer:
        writer.append(Element("Object", {"name": "rod"}, [line]))
    with vekorvo.SceneWriter(open(path.with_suffix(".xml"), "wb"), indent=True) as writer:
        writer.append(line)
    memory = io.BytesIO()
    writer = vekorvo.SceneWriter(memory)
    writer.close()


def walk(root: Element) -> int:
    total = len(root)
    for child in root:
        total += walk(child)
    first = root.find("Color")
    return total + (0 if first is None else int(first.get("red", "0")))


def edit(src: str, dst: str) -> int:
    def brighter(item: SceneItem, record: Record) -> Optional[Record]:
        if record.color is None:
            return None
        red, green, blue = record.color
        record.color = (min(255, red + 10), green, blue)
        return record

    return vekorvo.edit_scene(src, dst, brighter)


def failures(path: str) -> Optional[str]:
    try:
        vekorvo.parse_file(path)
    except FileNotFoundError as error:
        return str(error.filename)
    except vekorvo.ParseError as error:
        return f"{error.line}:{error.column} {error.message}"
    except vekorvo.Error as error:
        return hex(error.code)
    return vekorvo.__version__


def widths_in_use(path: str) -> Set[int]:
    table = vekorvo.read_scene_table(path)
    frame = vekorvo.read_scene_table(path, frame=True)
    return {int(width) for width in table["width"].compressed()} | set(frame["width"].dropna())
