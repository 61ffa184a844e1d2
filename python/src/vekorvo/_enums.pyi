# SPDX-License-Identifier: MIT
# Types of vekorvo's enums. Symbol and LineType are built at import from the library's
# vocabulary tables; their members are named here for type checkers (a test compares the two).
import enum
from typing import Union

class Kind(enum.IntEnum):
    GENERAL = 0
    STATES = 0
    SURFACE = 1
    LINE = 2
    LINE_ALTERNATE = 3
    POINT = 4
    INHERITED = 5

class Symbol(enum.IntEnum):
    CROSS = 1
    PLUS = 2
    CONCENTRIC = 3
    COINCIDENT = 4
    FULL_CIRCLE = 5
    STAR = 7
    DOT = 8
    SMALL_DOT = 9

class LineType(enum.IntEnum):
    SOLID = 1
    DOTTED = 2
    DASHED = 3
    DOT_DASHED = 4
    PHANTOM = 5
    SMALL_DOTTED = 6
    AXIS = 7

def _member(type_name: str, code: int) -> Union[int, enum.IntEnum]: ...
