# SPDX-License-Identifier: MIT
import pytest

import vekorvo
from vekorvo import LineType, Record


def test_an_unchanged_edit_gives_the_scene_back_byte_for_byte(sample_scene, tmp_path):
    dst = tmp_path / "same.xml"
    seen = []
    assert vekorvo.edit_scene(sample_scene, dst, lambda item, record: seen.append(item.path)) == 0
    assert dst.read_bytes() == sample_scene.read_bytes()
    assert len(seen) == 12 and seen[0] == "/Scene/Object[1]/GeneralAttributes[1]"


def test_a_recolour_is_read_back_and_nothing_else_changes(sample_scene, tmp_path):
    def recolour(item, record):
        if item.kind == "line" and record.line_type == LineType.DASHED:
            record.color = (255, 0, 0)

    def replace(item, record):
        # A new record in place of the one given.
        return Record(symbol=1) if item.kind == "point" and item.owner == "datum points" else None

    dst = tmp_path / "red.xml"
    assert vekorvo.edit_scene(str(sample_scene), str(dst), recolour) == 1
    before = list(vekorvo.read_scene(sample_scene))
    after = list(vekorvo.read_scene(dst))
    assert [i.path for i in after] == [i.path for i in before]
    for old, new in zip(before, after):
        if new.path == "/Scene/Object[2]/LineAttributes[1]":
            assert new.record.color == (255, 0, 0) and new.record.line_type == LineType.DASHED
        else:
            assert new.record == old.record
    assert dst.read_bytes() == sample_scene.read_bytes().replace(
        b'<Color red="200" green="40" blue="10"/>', b'<Color red="255" green="0" blue="0"/>')

    # The cross without a colour is already what the new record holds.
    assert vekorvo.edit_scene(dst, dst, replace) == 2
    points = [i for i in vekorvo.read_scene(dst) if i.kind == "point"]
    assert [p.record.symbol for p in points] == [1, 1, 1]
    assert all(p.record.color is None for p in points)


@pytest.mark.parametrize("text, error", [
    (b"<Scene><L xsi:type='LineAttributes' xmlns:xsi='x'/>\n<late/>", vekorvo.ParseError),
    (b"<!DOCTYPE S [<!ENTITY l \"<L xsi:type='LineAttributes'/>\">]><S xmlns:xsi='x'>&l;</S>",
     vekorvo.Error),
    (None, OSError),
])
def test_a_failure_leaves_no_destination(tmp_path, text, error):
    src = tmp_path / "src.xml"
    if text is not None:
        src.write_bytes(text)
    dst = tmp_path / "dst.xml"

    def recolour(item, record):
        record.color = (1, 2, 3)

    with pytest.raises(error):
        vekorvo.edit_scene(src, dst, recolour)
    assert sorted(p.name for p in tmp_path.iterdir()) == (["src.xml"] if text else [])


def test_an_exception_of_the_function_propagates_and_leaves_no_destination(sample_scene,
                                                                            tmp_path):
    def fail(item, record):
        raise KeyError(item.path)

    with pytest.raises(KeyError):
        vekorvo.edit_scene(sample_scene, tmp_path / "dst.xml", fail)
    with pytest.raises(TypeError):
        vekorvo.edit_scene(sample_scene, tmp_path / "dst.xml", lambda item, record: 3)
    assert list(tmp_path.iterdir()) == []
