# SPDX-License-Identifier: MIT
"""Plain values that the scene functions hand out."""

from typing import NamedTuple, Optional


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
