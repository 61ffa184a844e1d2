# SPDX-License-Identifier: MIT
"""Plain values that the scene functions hand out."""

from typing import Literal, NamedTuple, Optional, Tuple


class SceneWarning(NamedTuple):
    """What a reader quietly defaults or drops in one attribute element.

    ``code`` names the kind of warning ('unknown-line-type', 'not-boolean', ...), ``attribute``
    the attribute (or child tag) it is about, ``message`` the sentence the tool prints, and
    ``suggestion`` the name meant when the text differs from one only in letter case.
    """

    code: str
    attribute: str
    message: str
    suggestion: Optional[str] = None


class SceneChange(NamedTuple):
    """An attribute element that differs between two scenes, as diff_scenes gives it.

    ``what`` is 'changed', 'added' or 'removed'; ``path`` its path in the second scene (in the
    first for a removed one) and ``kind`` its kind there; ``line_a`` and ``line_b`` the line of
    its start tag in each scene, None where it is not in that scene. ``properties`` holds
    (property, before, after) for each property that differs ('colour', 'width', ...), the
    values as the tool's dump prints them ('200,40,10', '10(0.5mm)') and None where the reader
    did not set it; for an added or removed element, what it read. ``path_a`` is its path in
    the first scene, and ``object`` the owner's name it was matched by (None when matched by
    its path).
    """

    what: Literal["changed", "added", "removed"]
    path: str
    kind: Literal["general", "surface", "line", "point"]
    line_a: Optional[int]
    line_b: Optional[int]
    properties: Tuple[Tuple[str, Optional[str], Optional[str]], ...]
    path_a: Optional[str] = None
    object: Optional[str] = None
