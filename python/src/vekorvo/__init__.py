# SPDX-License-Identifier: MIT
"""Graphic attributes of scene files between property records and XML elements.

The converters of the VEKOrvoBaseServices library and its platform, from Python:

- Record: the visual property record (colour, opacity, line type, width, symbol, show and pick
  states, inheritance flags), each property None when the record does not hold it.
- Element, parse(): XML elements, to and from text.
- write_general/write_surface/write_line/write_point(record, kind, name) give an Element, or
  None when there is nothing to write; read_general ... read_point(element) give a Record.
- read_scene(path_or_file) gives the attribute elements of a scene one at a time, each with its
  place, kind and the record read (or the error); SceneWriter writes a scene; edit_scene(src,
  dst, fn) copies a scene with the records fn changes written anew.
- read_scene_table(path_or_file) gives a scene's attribute elements as columns: NumPy arrays,
  or a pandas DataFrame with frame=True; vekorvo.dask reads many scenes on a cluster.
- diff_scenes(a, b) compares two scenes by what their readers read: a list of SceneChange.

Failures raise: E_INVALIDARG ValueError, E_OUTOFMEMORY MemoryError, E_NOTIMPL
NotImplementedError, any other result vekorvo.Error with its code. ParseError is both a
vekorvo.Error and a ValueError.
"""

import enum

from ._errors import (E_FAIL, E_INVALIDARG, E_NOTIMPL, E_OUTOFMEMORY, S_FALSE, S_OK, Error,
                      ParseError)
from ._items import SceneChange, SceneWarning
from ._vekorvo import (Element, Record, SceneItem, SceneReader, SceneWriter, _line_type_names,
                       _symbol_names, diff_scenes, edit_scene, parse, read_general,
                       read_line, read_point, read_scene, read_scene_table, read_surface,
                       write_general, write_line, write_point, write_surface)


class Kind(enum.IntEnum):
    """What a writer writes; every writer also takes any other int."""

    #: general: the show and pick states
    STATES = 0
    #: surface: the colour with alpha
    SURFACE = 1
    #: line: colour, line type and thickness
    LINE = 2
    #: line: the same as LINE
    LINE_ALTERNATE = 3
    #: point: colour and symbol
    POINT = 4
    #: surface and line: only what the record's inheritance flags let through
    INHERITED = 5


def _enum_name(name: str) -> str:
    """The enum member name of a vocabulary text: fullCircle is FULL_CIRCLE."""
    return "".join("_" + c if c.isupper() else c.upper() for c in name)


# Built from the library's own vocabulary tables, so that the names and codes are those the
# converters read and write. Symbol code 6 has no name.
Symbol = enum.IntEnum("Symbol", [(_enum_name(n), c) for c, n in _symbol_names()],
                      module=__name__)
Symbol.__doc__ = "Point symbol codes, named as the format names them; 6 has no name."
LineType = enum.IntEnum("LineType", [(_enum_name(n), c) for c, n in _line_type_names()],
                        module=__name__)
LineType.__doc__ = "Line type codes, named as the format names them."


__all__ = [
    "E_FAIL", "E_INVALIDARG", "E_NOTIMPL", "E_OUTOFMEMORY", "S_FALSE", "S_OK", "Element",
    "Error", "Kind", "LineType", "ParseError", "Record", "SceneChange", "SceneItem",
    "SceneReader", "SceneWarning", "SceneWriter", "Symbol",
    "diff_scenes", "edit_scene", "parse", "read_general", "read_line", "read_point",
    "read_scene", "read_scene_table", "read_surface", "write_general", "write_line",
    "write_point", "write_surface",
]
