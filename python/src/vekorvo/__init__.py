# SPDX-License-Identifier: MIT
"""Graphic attributes of scene files between property records and XML elements.

The converters of the VEKOrvoBaseServices library and its platform, from Python:

- Record: the visual property record (colour, opacity, line type, width, symbol, show and pick
  states, inheritance flags), each property None when the record does not hold it.
- Element, parse(), parse_file(): XML elements, to and from text; parse() takes the text (str,
  or bytes of it), parse_file() a path. bytes are never a path.
- write_general/write_surface/write_line/write_point(record, kind, name) give an Element, or
  None when there is nothing to write; read_general ... read_point(element) give a Record.
- read_scene(path_or_file) gives the attribute elements of a scene one at a time, each with its
  place, kind and the record read (or the error); SceneWriter writes a scene; edit_scene(src,
  dst, fn) copies a scene with the records fn changes written anew.
- read_scene_table(path_or_file) gives a scene's attribute elements as columns: NumPy arrays,
  or a pandas DataFrame with frame=True; vekorvo.dask reads many scenes on a cluster.
- diff_scenes(a, b) compares two scenes by what their readers read: a list of SceneChange.

Every failure raises a vekorvo.Error that is also the built-in a caller expects: ArgumentError a
ValueError (E_INVALIDARG), ArgumentTypeError a TypeError, OutOfMemoryError a MemoryError,
UnsupportedError a NotImplementedError (E_NOTIMPL), ParseError a ValueError, FileError an
OSError (FileNotFoundError and the others by errno, with filename), any other result Error with
its code.
"""

import collections.abc

from ._enums import Kind, LineType, Symbol
from ._errors import (E_FAIL, E_INVALIDARG, E_NOTIMPL, E_OUTOFMEMORY, S_FALSE, S_OK,
                      ArgumentError, ArgumentTypeError, Error, FileError, OutOfMemoryError,
                      ParseError, UnsupportedError)
from ._items import SceneChange, SceneWarning
from ._vekorvo import (Element, Record, SceneItem, SceneReader, SceneWriter, __version__,
                       diff_scenes, edit_scene, parse, parse_file, read_general, read_line,
                       read_point, read_scene, read_scene_table, read_surface, write_general,
                       write_line, write_point, write_surface)

# An element is a sequence of its children, for isinstance as for its methods.
collections.abc.Sequence.register(Element)

__all__ = [
    "E_FAIL", "E_INVALIDARG", "E_NOTIMPL", "E_OUTOFMEMORY", "S_FALSE", "S_OK", "ArgumentError",
    "ArgumentTypeError", "Element", "Error", "FileError", "Kind", "LineType", "OutOfMemoryError",
    "ParseError", "Record", "SceneChange", "SceneItem", "UnsupportedError", "__version__",
    "SceneReader", "SceneWarning", "SceneWriter", "Symbol",
    "diff_scenes", "edit_scene", "parse", "parse_file", "read_general", "read_line", "read_point",
    "read_scene", "read_scene_table", "read_surface", "write_general", "write_line",
    "write_point", "write_surface",
]
