# SPDX-License-Identifier: MIT
"""The codes of vekorvo as enums: what a writer writes, point symbols and line types."""

import enum
from typing import Union

from ._vekorvo import _line_type_names, _symbol_names


class Kind(enum.IntEnum):
    """What a writer writes; every writer also takes any other int."""

    #: general: the show and pick states
    GENERAL = 0
    #: the same as GENERAL, by its older name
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
Symbol = enum.IntEnum(
    "Symbol", [(_enum_name(n), c) for c, n in _symbol_names()], module="vekorvo")
Symbol.__doc__ = "Point symbol codes, named as the format names them; 6 has no name."
LineType = enum.IntEnum(
    "LineType", [(_enum_name(n), c) for c, n in _line_type_names()], module="vekorvo")
LineType.__doc__ = "Line type codes, named as the format names them."
Kind.__module__ = "vekorvo"

# Each enum's members by code, so that a record's getters find one with a dict look-up.
_MEMBERS = {name: {int(member): member for member in type_} for name, type_ in
            (("Symbol", Symbol), ("LineType", LineType))}


def _member(type_name: str, code: int) -> Union[int, enum.IntEnum]:
    """The member of the enum named `type_name` for `code`, or the code itself if it has none."""
    return _MEMBERS[type_name].get(code, code)
