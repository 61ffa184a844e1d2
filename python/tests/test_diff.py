# SPDX-License-Identifier: MIT
import io

import pytest

import vekorvo
from vekorvo import SceneChange

XSI = 'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"'
LINE = '<L xsi:type="LineAttributes" lineType="dashed" thickness="{}"/>'


def scene(body):
    return f"<Scene {XSI}>\n{body}\n</Scene>\n".encode()


def write(tmp_path, name, body):
    path = tmp_path / name
    path.write_bytes(scene(body))
    return path


def test_scenes_that_read_the_same_give_no_change(tmp_path):
    a = write(tmp_path, "a.xml", '<O name="a">' + LINE.format("3.10") + '</O><O name="b"/>')
    b = write(tmp_path, "b.xml", '<O name="b"/><O name="a">' + LINE.format("3.1") + "</O>")
    assert vekorvo.diff_scenes(a, b) == []
    assert vekorvo.diff_scenes(str(a), io.BytesIO(b.read_bytes())) == []


def test_changes_come_as_scene_changes(tmp_path):
    a = write(tmp_path, "a.xml", '<O name="a">' + LINE.format("0.5") + "</O>\n"
              '<PointAttributes symbol="cross"/>')
    b = write(tmp_path, "b.xml", '<O name="a">' + LINE.format("0.7") + "</O>\n"
              '<G xsi:type="GeneralAttributes" visible="false"/>')
    changes = vekorvo.diff_scenes(a, b)
    assert changes == [
        SceneChange("changed", "/Scene/O[1]/L[1]", "line", 2, 2,
                    (("width", "10(0.5mm)", "14(0.7mm)"),), "/Scene/O[1]/L[1]", "a"),
        SceneChange("added", "/Scene/G[1]", "general", None, 3,
                    (("show", None, "1(hidden)"), ("pick", None, "1(pickable)"))),
        SceneChange("removed", "/Scene/PointAttributes[1]", "point", 3, None,
                    (("symbol", "1(cross)", None),), "/Scene/PointAttributes[1]"),
    ]
    assert changes[0].what == "changed" and changes[0].object == "a"


def test_a_fault_in_either_scene_raises(tmp_path):
    good = write(tmp_path, "good.xml", LINE.format("1"))
    broken = tmp_path / "broken.xml"
    broken.write_bytes(b"<Scene>\n<O>\n</Scene>")
    for a, b in ((broken, good), (good, broken)):
        with pytest.raises(vekorvo.ParseError) as raised:
            vekorvo.diff_scenes(a, b)
        assert raised.value.line == 3
        assert "broken.xml" in str(raised.value)
    with pytest.raises(OSError, match="missing.xml"):
        vekorvo.diff_scenes(good, tmp_path / "missing.xml")


def test_a_repeated_name_matches_in_document_order(tmp_path):
    a = write(tmp_path, "a.xml", '<O name="t">' + LINE.format("0.5") + '</O><O name="t">'
              + LINE.format("0.7") + "</O>")
    b = write(tmp_path, "b.xml", '<O name="t">' + LINE.format("0.5") + "</O>")
    assert vekorvo.diff_scenes(a, b) == [
        SceneChange("removed", "/Scene/O[2]/L[1]", "line", 2, None,
                    (("lineType", "3(dashed)", None), ("width", "14(0.7mm)", None)),
                    "/Scene/O[2]/L[1]", "t"),
    ]
