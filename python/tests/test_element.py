# SPDX-License-Identifier: MIT
import collections.abc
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


@pytest.mark.parametrize("text, reason_code", [
    ("<a>\n  <b></a>", "tag-mismatch"),
    ("<a>\r\n<b>\r\n</c></b></a>", "tag-mismatch"),
    ("<a>\r<b>\r</c></b></a>", "tag-mismatch"),
    ("<é>ü\n<b/>\n<c", "truncated"),
    ("<é>ü</a>", "tag-mismatch"),
    ("", "document"),
    ("<a/><b/>", "document"),
    ("<a x='1' x='2'/>", "duplicate-attribute"),
    ("<a>&u;</a>", "undeclared-entity"),
])
def test_parse_errors_carry_the_place(text, reason_code):
    with pytest.raises(vekorvo.ParseError) as raised:
        vekorvo.parse(text)
    error = raised.value
    assert 0 <= error.offset <= len(text.encode())
    assert (error.line, error.column) == place_of(text, error.offset)
    assert error.message and error.message in str(error)
    assert f"line {error.line}, column {error.column}" in str(error)
    assert isinstance(error, ValueError) and isinstance(error, vekorvo.Error)
    assert error.code == vekorvo.E_FAIL
    assert error.reason_code == reason_code


def test_parse_takes_text_and_parse_file_a_path(tmp_path):
    path = tmp_path / "a.xml"
    path.write_bytes('<a é="1"/>'.encode())
    assert vekorvo.parse_file(path) == vekorvo.parse(path.read_bytes()) == vekorvo.parse('<a é="1"/>')
    assert vekorvo.parse_file(str(path)) == vekorvo.parse_file(path)
    # bytes are text to parse() and never a path.
    with pytest.raises(vekorvo.ParseError):
        vekorvo.parse(str(path).encode())
    with pytest.raises(TypeError, match="parse_file"):
        vekorvo.parse(path)
    with pytest.raises(TypeError, match="parse\\(\\) takes the text"):
        vekorvo.parse_file(b"<a/>")
    path.write_text("<a>\n<b>")
    with pytest.raises(vekorvo.ParseError, match=f"^{re.escape(str(path))}: .* line 2"):
        vekorvo.parse_file(path)


def test_an_element_is_a_sequence_of_its_children():
    root = vekorvo.parse('<a x="1"><b/><c k="v"/><b y="2"/></a>')
    b, c, last = root.children
    assert len(root) == 3 and list(root) == [b, c, last]
    assert (root[0], root[-1], root[1:]) == (b, last, (c, last))
    assert isinstance(root, collections.abc.Sequence)
    with pytest.raises(IndexError):
        root[3]
    assert (root.get("x"), root.get("z"), root.get("z", "")) == ("1", None, "")
    assert root.find("b") == b and root.find("z") is None
    assert root.findall("b") == [b, last]
    # A leaf has no children and is still no false value.
    assert len(b) == 0 and bool(b)


def test_equal_elements_hash_alike_and_serve_as_keys():
    text = '<a x="1"><b/><c k="v"/></a>'
    seen = {vekorvo.parse(text): "first"}
    assert seen[vekorvo.parse(text)] == "first"
    assert vekorvo.parse(text) == vekorvo.Element("a", {"x": "1"}, [
        vekorvo.Element("b"), vekorvo.Element("c", {"k": "v"})])
    different = ['<a x="2"><b/><c k="v"/></a>', '<a x="1"><c k="v"/><b/></a>',
                 '<a x="1"><b><c k="v"/></b></a>', '<a x="1"><b/><c v="k"/></a>']
    assert len({vekorvo.parse(t) for t in [text, *different]}) == 5


@pytest.mark.parametrize("tag,attributes,children,message", [
    ("a", {"x": 1}, (), "the value of attribute 'x' must be a str, not int"),
    ("a", [("x", None)], (), "must be a str, not NoneType"),
    ("a", {1: "x"}, (), "an attribute name must be a str"),
    ("a", [("x",)], (), "(name, value) pairs"),
    (1, None, (), "the tag must be a str"),
    ("a", None, ["<b/>"], "children must be Elements, not str"),
])
def test_an_element_of_what_is_not_text_is_refused_with_type_error(tag, attributes, children,
                                                                     message):
    with pytest.raises(TypeError, match=re.escape(message)) as raised:
        vekorvo.Element(tag, attributes, children)
    assert isinstance(raised.value, vekorvo.Error)
