# SPDX-License-Identifier: MIT
# Types of the compiled half of vekorvo, for editors and type checkers.
import os
from types import MappingProxyType
from typing import IO, Callable, Iterable, Iterator, List, Mapping, Optional, Tuple, Union

from typing import Any, Dict, Literal, overload  # for read_scene_table

from ._items import SceneChange, SceneWarning

_Path = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]

class Record:
    """The graphic properties of one displayed object; None where the record holds none."""

    def __init__(
        self,
        *,
        color: Optional[Tuple[int, int, int]] = ...,
        opacity: Optional[int] = ...,
        line_type: Optional[int] = ...,
        width: Optional[int] = ...,
        symbol: Optional[int] = ...,
        show: Optional[int] = ...,
        pick: Optional[int] = ...,
        color_inheritance: Optional[int] = ...,
        opacity_inheritance: Optional[int] = ...,
        symbol_inheritance: Optional[int] = ...,
        line_type_inheritance: Optional[int] = ...,
        width_inheritance: Optional[int] = ...,
        show_inheritance: Optional[int] = ...,
        pick_inheritance: Optional[int] = ...,
    ) -> None: ...
    # The colour; setting None drops it.
    color: Optional[Tuple[int, int, int]]
    # The others can be set but not dropped: setting None raises TypeError.
    opacity: Optional[int]
    line_type: Optional[int]
    width: Optional[int]
    symbol: Optional[int]
    show: Optional[int]
    pick: Optional[int]
    color_inheritance: Optional[int]
    opacity_inheritance: Optional[int]
    symbol_inheritance: Optional[int]
    line_type_inheritance: Optional[int]
    width_inheritance: Optional[int]
    show_inheritance: Optional[int]
    pick_inheritance: Optional[int]
    @property
    def width_mm(self) -> Optional[float]:
        """The thickness in millimetres of the width index, or None."""
    def __eq__(self, other: object) -> bool: ...
    def __copy__(self) -> "Record": ...
    def __deepcopy__(self, memo: object) -> "Record": ...

class Element:
    """An XML element; it does not change once made."""

    def __init__(
        self,
        tag: str,
        attributes: Union[Mapping[str, str], Iterable[Tuple[str, str]], None] = None,
        children: Iterable["Element"] = (),
    ) -> None: ...
    @property
    def tag(self) -> str: ...
    @property
    def attributes(self) -> MappingProxyType[str, str]: ...
    @property
    def children(self) -> Tuple["Element", ...]: ...
    def to_xml(self, *, indent: bool = False, declaration: bool = False) -> str:
        """The element as XML text; ValueError for a name or value XML cannot carry."""
    def __eq__(self, other: object) -> bool: ...

def parse(text: Union[str, bytes]) -> Element:
    """The root element of XML text; ParseError when it is not well-formed."""

def write_general(record: Record, kind: int, name: str) -> Optional[Element]: ...
def write_surface(record: Record, kind: int, name: str) -> Optional[Element]: ...
def write_line(record: Record, kind: int, name: str) -> Optional[Element]: ...
def write_point(record: Record, kind: int, name: str) -> Optional[Element]: ...
def read_general(element: Element, *, into: Optional[Record] = None) -> Record: ...
def read_surface(element: Element, *, into: Optional[Record] = None) -> Record: ...
def read_line(element: Element, *, into: Optional[Record] = None) -> Record: ...
def read_point(element: Element, *, into: Optional[Record] = None) -> Record: ...

class SceneItem:
    """One attribute element of a scene, as read."""

    @property
    def kind(self) -> str:
        """'general', 'surface', 'line' or 'point'."""
    @property
    def path(self) -> str: ...
    @property
    def owner(self) -> Optional[str]:
        """The name of the owning object (the nearest name attribute), or None."""
    @property
    def offset(self) -> int: ...
    @property
    def line(self) -> int: ...
    @property
    def column(self) -> int: ...
    @property
    def record(self) -> Optional[Record]: ...
    @property
    def error(self) -> Optional[Exception]: ...
    @property
    def warnings(self) -> List[SceneWarning]: ...
    @property
    def reason(self) -> Optional[str]:
        """Why the reader refused the element, or None when it was read."""
    @property
    def reason_code(self) -> Optional[str]: ...
    @property
    def element(self) -> Optional[Element]: ...

class SceneReader(Iterator[SceneItem]):
    def __iter__(self) -> "SceneReader": ...
    def __next__(self) -> SceneItem: ...
    @property
    def bytes_read(self) -> int: ...
    @property
    def total_bytes(self) -> int: ...

def read_scene(source: Union[_Path, IO[bytes]], *, elements: bool = False) -> SceneReader:
    """The attribute elements of a scene, one at a time, in bounded memory."""

# A scene as columns. Typed loosely, so that checking needs neither NumPy nor pandas: a dict of
# NumPy arrays (masked arrays for the properties), or with frame=True a pandas DataFrame.
@overload
def read_scene_table(
    source: Union[_Path, IO[bytes]], *, frame: Literal[False] = ...
) -> Dict[str, Any]: ...
@overload
def read_scene_table(source: Union[_Path, IO[bytes]], *, frame: Literal[True]) -> Any: ...
@overload
def read_scene_table(source: Union[_Path, IO[bytes]], *, frame: bool) -> Any: ...

def diff_scenes(
    a: Union[_Path, IO[bytes]], b: Union[_Path, IO[bytes]]
) -> List[SceneChange]:
    """Scene `b` compared with scene `a` by what their readers read: the elements that differ."""
def edit_scene(src: _Path, dst: _Path,
               fn: Callable[[SceneItem, Record], Optional[Record]]) -> int:
    """Copies the scene at src to dst with the records fn changes written anew; the count."""

class SceneWriter:
    def __init__(
        self,
        target: Union[_Path, IO[bytes]],
        root: Optional[Element] = None,
        *,
        indent: bool = False,
        declaration: bool = True,
    ) -> None: ...
    def append(self, element: Element) -> None: ...
    def close(self) -> None: ...
    def __enter__(self) -> "SceneWriter": ...
    def __exit__(self, *exc_info: object) -> bool: ...

def _line_type_names() -> List[Tuple[int, str]]: ...
def _symbol_names() -> List[Tuple[int, str]]: ...
