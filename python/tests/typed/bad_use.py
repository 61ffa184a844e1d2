# SPDX-License-Identifier: MIT
"""Misuse that the stubs must make mypy --strict refuse: each line marked E is one error."""

import vekorvo

vekorvo.read_scene(open("scene.xml"))  # E: a text file
vekorvo.SceneWriter(open("scene.xml", "w"))  # E: a text file
vekorvo.parse_file(b"scene.xml")  # E: bytes are no path
for item in vekorvo.read_scene("scene.xml"):
    if item.kind == "lines":  # E: no such kind
        pass
vekorvo.Record().opacity = "128"  # E: not an int
vekorvo.Element("a", {"x": 1})  # E: a value that is not a str
