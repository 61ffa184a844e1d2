# SPDX-License-Identifier: MIT
import copy

import pytest

import vekorvo

# Every property with a value it takes; all start as None.
VALUES = {
    "color": (200, 40, 10),
    "opacity": 128,
    "line_type": 3,
    "width": 7,
    "symbol": 7,
    "show": 1,
    "pick": 0,
    "color_inheritance": 1,
    "opacity_inheritance": 0,
    "symbol_inheritance": 2,
    "line_type_inheritance": 1,
    "width_inheritance": 1,
    "show_inheritance": 5,
    "pick_inheritance": 4294967295,
}


def test_a_new_record_holds_nothing():
    record = vekorvo.Record()
    assert all(getattr(record, name) is None for name in VALUES)
    assert record.width_mm is None
    assert repr(record) == "Record()"


@pytest.mark.parametrize("name,value", VALUES.items())
def test_each_property_is_held_alone_and_comes_back(name, value):
    record = vekorvo.Record()
    setattr(record, name, value)
    assert getattr(record, name) == value
    assert [other for other in VALUES if getattr(record, other) is not None] == [name]
    assert record == vekorvo.Record(**{name: value})
    assert record != vekorvo.Record()


def test_codes_are_held_as_given_in_their_range():
    # The converters decide what they write of a code; the record keeps what it is given.
    record = vekorvo.Record(color=(255, 0, 255), opacity=0, symbol=4294967295, show=-5, pick=2)
    assert record.color == (255, 0, 255) and record.opacity == 0
    assert record.symbol == 4294967295
    assert (record.show, record.pick) == (-5, 2)


def test_colour_can_be_dropped_and_the_others_not():
    record = vekorvo.Record(**VALUES)
    record.color = None
    assert record.color is None
    for name in VALUES:
        if name != "color":
            with pytest.raises(TypeError, match="cannot drop"):
                setattr(record, name, None)
            assert getattr(record, name) == VALUES[name]


@pytest.mark.parametrize("name,value,error,message", [
    ("color", (300, 0, 0), ValueError, "red must be an int in 0..255, not 300"),
    ("color", (-1, 0, 0), ValueError, "red must be an int in 0..255, not -1"),
    ("color", (0, 0, 256), ValueError, "blue must be an int in 0..255"),
    ("color", (1, 2), TypeError, "tuple"),
    ("color", "abc", TypeError, "tuple"),
    ("color", (1.0, 2, 3), TypeError, "red must be an int in 0..255, not float"),
    ("opacity", 256, ValueError, "opacity must be an int in 0..255, not 256"),
    ("opacity", -1, ValueError, "0..255"),
    ("opacity", "128", TypeError, "not str"),
    ("opacity", True, TypeError, "not bool"),
    ("width", 2**32, ValueError, "width must be an int in 0..4294967295"),
    ("show", 2**31, ValueError, "-2147483648..2147483647"),
    ("show", True, TypeError, "use visible=True"),
    ("pick", False, TypeError, "use selectable=False"),
    ("visible", 0, TypeError, "must be a bool"),
])
def test_values_are_checked_when_set(name, value, error, message):
    record = vekorvo.Record(opacity=9)
    for set_value in (lambda: setattr(record, name, value),
                      lambda: vekorvo.Record(**{name: value})):
        with pytest.raises(error, match=message) as raised:
            set_value()
        assert isinstance(raised.value, vekorvo.Error)
    assert record == vekorvo.Record(opacity=9)


def test_visible_and_selectable_are_the_states_as_the_element_names_them():
    # show 0 is shown, any other hidden; pick 1 is pickable, any other not.
    assert [vekorvo.Record(show=s).visible for s in (0, 1, 2, -5)] == [True, False, False, False]
    assert [vekorvo.Record(pick=p).selectable for p in (1, 0, 2)] == [True, False, False]
    assert vekorvo.Record().visible is None and vekorvo.Record().selectable is None
    record = vekorvo.Record(visible=False, selectable=True)
    assert (record.show, record.pick) == (1, 1)
    record.visible = True
    record.selectable = False
    assert (record.show, record.pick) == (0, 0)
    element = vekorvo.write_general(vekorvo.Record(visible=False), vekorvo.Kind.GENERAL, "G")
    assert element.get("visible") == "false"


def test_codes_come_back_as_their_enums():
    record = vekorvo.Record(symbol=7, line_type=3)
    assert record.symbol is vekorvo.Symbol.STAR and record.line_type is vekorvo.LineType.DASHED
    # A code without a name stays an int.
    assert type(vekorvo.Record(symbol=6).symbol) is int
    assert vekorvo.Record(line_type=vekorvo.LineType.DOTTED).line_type == 2
    assert vekorvo.Kind.GENERAL is vekorvo.Kind.STATES and vekorvo.Kind.GENERAL == 0


def test_as_dict_gives_every_property_for_a_table():
    row = vekorvo.Record(color=(1, 2, 3), width=7, show=0).as_dict()
    assert list(row) == ["color", "opacity", "line_type", "width", "width_mm", "symbol", "show",
                         "visible", "pick", "selectable", *list(VALUES)[7:]]
    assert (row["color"], row["width_mm"], row["visible"]) == ((1, 2, 3), 0.35, True)
    assert row["opacity"] is None and row["selectable"] is None


def test_width_mm_is_the_thickness_table():
    assert [vekorvo.Record(width=i).width_mm for i in (1, 7, 10, 40, 63, 0, 64)] == [
        0.05, 0.35, 0.5, 2.0, 3.15, 0.0, 0.0]
    with pytest.raises(AttributeError):
        vekorvo.Record().width_mm = 0.35


def test_repr_reads_back_and_copies_are_independent():
    record = vekorvo.Record(**VALUES)
    assert eval(repr(record), {"Record": vekorvo.Record}) == record
    twin = copy.deepcopy(record)
    twin.opacity = 1
    assert record.opacity == 128 and twin != record


def test_unknown_keywords_are_refused():
    with pytest.raises(TypeError, match="colour"):
        vekorvo.Record(colour=(1, 2, 3))
