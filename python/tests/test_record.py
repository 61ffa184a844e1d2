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


def test_values_are_held_as_given_without_a_range_test():
    # The converters decide what they write; the record keeps what it is given.
    record = vekorvo.Record(color=(4294967295, 0, 256), symbol=4294967295, show=-5, pick=2)
    assert record.color == (4294967295, 0, 256)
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


@pytest.mark.parametrize("name,value,error", [
    ("opacity", -1, ValueError),
    ("width", 2**32, ValueError),
    ("show", 2**31, ValueError),
    ("opacity", "128", TypeError),
    ("opacity", 1.5, TypeError),
    ("color", (1, 2), TypeError),
    ("color", "abc", TypeError),
    ("color", (1, 2, -3), ValueError),
])
def test_values_outside_what_the_record_holds_are_refused(name, value, error):
    record = vekorvo.Record(opacity=9)
    with pytest.raises(error):
        setattr(record, name, value)
    assert record == vekorvo.Record(opacity=9)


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
