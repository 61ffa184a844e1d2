# SPDX-License-Identifier: MIT
import os
import subprocess
import sys
import textwrap

import pytest

import vekorvo
from conftest import under_sanitizer
from vekorvo import Kind, Record

WRITERS = {
    "general": (vekorvo.write_general, vekorvo.read_general, Kind.STATES),
    "surface": (vekorvo.write_surface, vekorvo.read_surface, Kind.SURFACE),
    "line": (vekorvo.write_line, vekorvo.read_line, Kind.LINE),
    "point": (vekorvo.write_point, vekorvo.read_point, Kind.POINT),
}

RGB = (200, 40, 10)

# The round trip of docs/format.md: a record written with the tools' kind for its element,
# the element read back into a fresh record (or into `into`). None: nothing is written.
ROUND_TRIPS = [
    ("general", "shown and pickable", Record(show=0, pick=1), Record(show=0, pick=1)),
    ("general", "other show states as hidden", Record(show=2, pick=1), Record(show=1, pick=1)),
    ("general", "hidden", Record(show=1, pick=1), Record(show=1, pick=1)),
    ("general", "other pick states as not pickable", Record(show=0, pick=5),
     Record(show=0, pick=0)),
    ("general", "states not held as shown, pickable", Record(), Record(show=0, pick=1)),
    ("surface", "colour and opacity", Record(color=RGB, opacity=128),
     Record(color=RGB, opacity=128)),
    ("surface", "opacity 255 not set", Record(color=RGB, opacity=255), Record(color=RGB)),
    ("surface", "colour without opacity", Record(color=RGB), Record(color=RGB)),
    ("surface", "opacity without a colour lost", Record(opacity=128), None),
    ("line", "colour and opacity", Record(color=RGB, opacity=128),
     Record(color=RGB, opacity=128, line_type=1)),
    ("line", "opacity 255 not set", Record(color=RGB, opacity=255),
     Record(color=RGB, line_type=1)),
    ("line", "no line type held as solid", Record(width=7), Record(line_type=1, width=7)),
    ("point", "colour, and opacity never written", Record(color=RGB, opacity=9, symbol=7),
     Record(color=RGB, symbol=7)),
    ("point", "no symbol held as dot", Record(color=RGB), Record(color=RGB, symbol=8)),
]
ROUND_TRIPS += [("line", f"line type {code}", Record(line_type=code),
                 Record(line_type=code if 1 <= code <= 7 else 1))
                for code in (0, 1, 2, 3, 4, 5, 6, 7, 8, 1000)]
ROUND_TRIPS += [("line", f"width {index}", Record(line_type=1, width=index),
                 Record(line_type=1, width=index if 1 <= index <= 63 else 1))
                for index in (0, *range(1, 64), 64, 1000)]
ROUND_TRIPS += [("point", f"symbol {code}", Record(symbol=code),
                 Record(symbol=code if code in (1, 2, 3, 4, 5, 7, 8, 9) else 8))
                for code in (0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 2**32 - 1)]


@pytest.mark.parametrize("part,what,written,expected", ROUND_TRIPS,
                         ids=[f"{case[0]}: {case[1]}" for case in ROUND_TRIPS])
def test_round_trip(part, what, written, expected):
    write, read, kind = WRITERS[part]
    element = write(written, kind, part.capitalize())
    if expected is None:
        assert element is None
        return
    # Straight from the written element, and through its XML text.
    assert read(element) == expected
    assert read(vekorvo.parse(element.to_xml())) == expected


def test_line_opacity_without_a_colour_resets_the_colour_and_drops_the_alpha():
    element = vekorvo.write_line(Record(opacity=128), Kind.LINE, "Line")
    assert element.children[0].to_xml() == '<Color alpha="128"/>'
    into = Record(color=(1, 2, 3), opacity=50)
    assert vekorvo.read_line(element, into=into) is into
    assert into == Record(opacity=50, line_type=1)


def test_a_thickness_between_widths_reads_as_the_nearest_and_writes_back_so():
    record = vekorvo.read_line(vekorvo.parse('<L lineType="hidden" thickness="0.37"/>'))
    assert record == Record(line_type=1, width=7)
    assert vekorvo.write_line(record, Kind.LINE, "L").attributes["thickness"] == "0.35"


def test_children_other_than_the_colour_are_dropped():
    element = vekorvo.parse('<S xsi:type="SurfaceAttributes"><Color red="1" green="2" blue="3"'
                            ' alpha="128"/><Material name="glass"/></S>')
    written = vekorvo.write_surface(vekorvo.read_surface(element), Kind.SURFACE, "S")
    assert [child.tag for child in written.children] == ["Color"]


FULL = Record(color=(10, 20, 30), opacity=128, line_type=3, width=7, symbol=7, show=1, pick=0,
              color_inheritance=1, opacity_inheritance=1, line_type_inheritance=1,
              width_inheritance=1)
COLOR_RGBA = ("Color", ["red", "green", "blue", "alpha"])
COLOR_RGB = ("Color", ["red", "green", "blue"])
TYPE_ONLY = (["xsi:type"], [])
# What each writer writes of FULL for each kind: its attribute names and its children, or None.
KINDS = {
    "general": {0: (["xsi:type", "visible", "selectable"], [])},
    "surface": {1: (["xsi:type"], [COLOR_RGBA]), 5: (["xsi:type"], [COLOR_RGBA])},
    "line": {2: (["xsi:type", "lineType", "thickness"], [COLOR_RGBA]),
             3: (["xsi:type", "lineType", "thickness"], [COLOR_RGBA]),
             5: (["xsi:type", "lineType", "thickness"], [])},
    "point": {4: (["symbol"], [COLOR_RGB])},
}
OTHER_KINDS = {"general": TYPE_ONLY, "surface": None, "line": None, "point": ([], [])}


@pytest.mark.parametrize("part", WRITERS)
@pytest.mark.parametrize("kind", [-1, *Kind, 6, 2**31 - 1])
def test_what_each_writer_writes_for_each_kind(part, kind):
    element = WRITERS[part][0](FULL, kind, "E")
    expected = KINDS[part].get(int(kind), OTHER_KINDS[part])
    if expected is None:
        assert element is None
        return
    assert element.tag == "E"
    got = (list(element.attributes),
           [(child.tag, list(child.attributes)) for child in element.children])
    assert got == expected


def test_general_defaults_still_give_their_element():
    # S_FALSE from the general writer means only the default states were written.
    element = vekorvo.write_general(Record(show=0, pick=1), Kind.STATES, "G")
    assert element.to_xml() == '<G xsi:type="GeneralAttributes" visible="true" selectable="true"/>'


@pytest.mark.parametrize("read,text,error", [
    (vekorvo.read_surface, '<S><Material/><Color red="1" green="2" blue="3"/></S>',
     NotImplementedError),
    (vekorvo.read_surface, '<S><MaterialId/></S>', NotImplementedError),
    (vekorvo.read_surface, '<S><Color red="x"/></S>', vekorvo.Error),
    (vekorvo.read_line, '<L><Color red="1" green="2" blue="256"/></L>', vekorvo.Error),
    (vekorvo.read_point, '<P><Color red="-1" green="2" blue="3"/></P>', vekorvo.Error),
])
def test_reader_failures_raise_and_set_nothing(read, text, error):
    into = Record(opacity=7)
    with pytest.raises(error) as raised:
        read(vekorvo.parse(text), into=into)
    assert into == Record(opacity=7)
    if error is vekorvo.Error:
        assert raised.value.code == vekorvo.E_FAIL
        assert "E_FAIL" in str(raised.value)


def test_arguments_of_the_wrong_type_raise_type_error():
    with pytest.raises(TypeError):
        vekorvo.write_line(Record(), "line", "E")
    with pytest.raises(TypeError):
        vekorvo.read_line(None)
    with pytest.raises(TypeError):
        vekorvo.read_line(vekorvo.Element("L"), into=vekorvo.Element("L"))


@pytest.mark.skipif(bool(under_sanitizer()), reason="the sanitizer's shadow memory needs an "
                    "unbounded address space")
def test_allocation_failure_raises_memory_error():
    # In a process whose address space is capped just above what it holds: the platform's
    # std::bad_alloc and the converters' E_OUTOFMEMORY both come out as the module's MemoryError.
    script = textwrap.dedent("""
        import resource, vekorvo
        text = "<a>" + "<b c='d'/>" * 2_000_000 + "</a>"
        name = "n" * 300_000_000
        with open("/proc/self/statm") as statm:
            size = int(statm.read().split()[0]) * resource.getpagesize()
        resource.setrlimit(resource.RLIMIT_AS, (size + 64 * 2**20, resource.RLIM_INFINITY))
        for call in (lambda: vekorvo.parse(text),
                     lambda: vekorvo.write_general(vekorvo.Record(), 0, name)):
            try:
                call()
                print("no error")
            except MemoryError as error:
                print(type(error).__name__, isinstance(error, vekorvo.Error))
    """)
    result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                            env=os.environ, timeout=120)
    assert result.stdout.split() == ["OutOfMemoryError", "True"] * 2, result.stderr
