# SPDX-License-Identifier: MIT
import gc
import re

import pytest

import vekorvo


def test_text_parses_to_elements_that_write_back():
    text = ('<Scene a="1" b="x&amp;y"><Object name="é"><Color red="1"/></Object><Empty/>'
            '</Scene>')
    root = vekorvo.parse(text)
    assert root.tag == "Scene"
    assert list(root.attributes.items()) == [("a", "1"), ("b", "x&y")]
    assert [child.tag for child in root.children] == ["Object", "Empty"]
    assert root.children[0].attributes["name"] == "é"
    assert root.to_xml() == text
    assert vekorvo.parse(text.encode()) == root
    assert vekorvo.parse(root.to_xml(indent=True, declaration=True)) == root


def test_elements_do_not_change_once_made():
    root = vekorvo.parse('<a x="1"/>')
    with pytest.raises(TypeError):
        root.attributes["x"] = "2"
    with pytest.raises(AttributeError):
        root.tag = "b"
    assert root.to_xml() == '<a x="1"/>'


def test_a_child_keeps_its_tree_alive():
    child = vekorvo.parse("<a><b><c k='v'/></b></a>").children[0].children[0]
    gc.collect()
    assert child.to_xml() == '<c k="v"/>'


def test_built_elements_copy_their_children():
    color = vekorvo.Element("Color", {"red": "1"})
    line = vekorvo.Element("Line", [("xsi:type", "LineAttributes")], [color, color])
    assert line.to_xml() == '<Line xsi:type="LineAttributes"><Color red="1"/><Color red="1"/></Line>'
    assert line.children[0] == color and line != color
    assert repr(line) == "<Element 'Line' {'xsi:type': 'LineAttributes'} with 2 children>"


@pytest.mark.parametrize("element", [
    vekorvo.Element("a b"),
    vekorvo.Element("a", {"1x": "v"}),
    vekorvo.Element("a", {"x": "\x01"}),
])
def test_writing_what_xml_cannot_carry_raises_value_error(element):
    with pytest.raises(ValueError, match="E_INVALIDARG"):
        element.to_xml()


def place_of(text, offset):
    """Line and column of a byte offset: a line ends at LF, CR or both; columns count characters."""
    lines = re.split(r"\r\n|\r|\n", text.encode()[:offset].decode())
    return len(lines), len(lines[-1]) + 1


@pytest.mark.parametrize("text", [
    "<a>\n  <b></a>",
    "<a>\r\n<b>\r\n</c></b></a>",
    "<a>\r<b>\r</c></b></a>",
    "<é>ü\n<b/>\n<c",
    "<é>ü</a>",
    "",
    "<a/><b/>",
])
def test_parse_errors_carry_the_place(text):
    with pytest.raises(vekorvo.ParseError) as raised:
        vekorvo.parse(text)
    error = raised.value
    assert 0 <= error.offset <= len(text.encode())
    assert (error.line, error.column) == place_of(text, error.offset)
    assert error.message and error.message in str(error)
    assert f"line {error.line}, column {error.column}" in str(error)
    assert isinstance(error, ValueError) and isinstance(error, vekorvo.Error)
    assert error.code == vekorvo.E_FAIL


def test_parse_takes_only_text():
    with pytest.raises(TypeError):
        vekorvo.parse(None)
