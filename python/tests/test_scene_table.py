# SPDX-License-Identifier: MIT
import gzip
import io
import os
import subprocess
import sys
import textwrap

import pytest

import vekorvo

np = pytest.importorskip("numpy")

XSI = 'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"'
PROPERTIES = ["red", "green", "blue", "opacity", "line_type", "width", "symbol", "show", "pick"]
# Beside the sample scene: a refusal of an element with other properties given, elements of no
# object, an unknown symbol (read as the default) and a line nested two objects deep.
EXTRA = (f'<Scene {XSI}><Object name="bad"><L xsi:type="LineAttributes" lineType="dashed" '
         'thickness="0.5"><Color red="x"/></L></Object>'
         '<PointAttributes symbol="nonesuch"/><G xsi:type="GeneralAttributes" visible="false"/>'
         '<Object name="o"><Object><L xsi:type="LineAttributes" lineType="axis"/></Object>'
         '</Object></Scene>')


def property_of(record, name):
    if record is None:
        return None
    if name in ("red", "green", "blue"):
        return None if record.color is None else record.color[("red", "green", "blue").index(name)]
    return getattr(record, name)


def expected_rows(source):
    rows = []
    for item in vekorvo.read_scene(source):
        result = "S_OK" if item.error is None else (
            "E_NOTIMPL" if isinstance(item.error, NotImplementedError) else "E_FAIL")
        rows.append([item.kind, item.owner, item.path, item.offset, item.line, item.column,
                     result] + [property_of(item.record, name) for name in PROPERTIES])
    return rows


def rows_of(table):
    columns = [table[name] for name in ["kind", "object", "path", "offset", "line", "column",
                                        "result"] + PROPERTIES]
    return [[None if np.ma.is_masked(value) else value.item() if hasattr(value, "item")
             else value for value in row] for row in zip(*columns)]


@pytest.fixture(params=["sample", "extra"])
def scene(request, sample_scene, tmp_path):
    path = tmp_path / "scene.xml"
    path.write_text(sample_scene.read_text() if request.param == "sample" else EXTRA)
    return path


def test_columns_hold_what_read_scene_reads(scene):
    table = vekorvo.read_scene_table(scene)
    assert list(table) == ["kind", "object", "path", "offset", "line", "column", "result"] + \
        PROPERTIES
    assert rows_of(table) == expected_rows(scene)
    for name in PROPERTIES:
        assert isinstance(table[name], np.ma.MaskedArray) and table[name].dtype == np.int64
    with open(scene, "rb") as file:
        assert rows_of(vekorvo.read_scene_table(file)) == rows_of(table)
    packed = scene.parent / (scene.name + ".gz")
    packed.write_bytes(gzip.compress(scene.read_bytes()))
    assert rows_of(vekorvo.read_scene_table(packed)) == rows_of(table)


def test_a_refused_element_sets_nothing_and_a_row_of_no_object_has_none(tmp_path):
    path = tmp_path / "extra.xml"
    path.write_text(EXTRA)
    table = vekorvo.read_scene_table(path)
    assert list(table["result"]) == ["E_FAIL", "S_OK", "S_OK", "S_OK"]
    assert all(table[name].mask[0] for name in PROPERTIES)
    assert list(table["object"]) == ["bad", None, None, "o"]
    assert table["symbol"][1] == 8 and table["show"][2] != 0 and table["line_type"][3] == 7
    assert table["pick"][2] == 1 and table["red"].mask[1:].all()


def test_the_frame_has_nullable_columns_and_the_kind_as_a_category(sample_scene):
    pd = pytest.importorskip("pandas")
    frame = vekorvo.read_scene_table(sample_scene, frame=True)
    table = vekorvo.read_scene_table(sample_scene)
    assert list(frame.columns) == list(table)
    assert frame["kind"].dtype == "category"
    assert list(frame["kind"].cat.categories) == ["general", "surface", "line", "point"]
    assert {str(frame[name].dtype) for name in PROPERTIES} == {"Int64"}
    assert [[None if value is pd.NA else value for value in row]
            for row in frame.itertuples(index=False)] == rows_of(table)
    # The audit a user runs: the colours in use by kind.
    colours = frame.dropna(subset=["red"]).groupby(["kind", "red", "green", "blue"]).size()
    assert colours[("line", 200, 40, 10)] == 1


def test_a_scene_read_over_many_slices_keeps_its_texts_in_their_rows():
    # The texts of each slice of the reading become strings after it: objects of several
    # elements, named and not, so that an owner goes on across the slices' ends.
    objects = []
    for number in range(40_000):
        name = "" if number % 7 == 0 else f' name="part {number // 2}"'
        lines = '<L xsi:type="LineAttributes"/>' * (1 + number % 3)
        objects.append(f"<Object{name}>{lines}</Object>")
    source = f"<Scene {XSI}>{''.join(objects)}</Scene>".encode()
    table = vekorvo.read_scene_table(io.BytesIO(source))
    items = list(vekorvo.read_scene(io.BytesIO(source)))
    assert len(table["path"]) == len(items) == sum(1 + number % 3 for number in range(40_000))
    assert list(table["path"]) == [item.path for item in items]
    assert list(table["object"]) == [item.owner for item in items]


def test_an_empty_scene_gives_empty_columns_of_the_same_types():
    table = vekorvo.read_scene_table(io.BytesIO(b"<Scene/>"))
    assert all(len(column) == 0 for column in table.values())
    assert table["offset"].dtype == np.int64 and table["width"].dtype == np.int64


def test_bad_sources_raise_as_read_scene_does(tmp_path):
    with pytest.raises(FileNotFoundError, match="missing.xml"):
        vekorvo.read_scene_table(tmp_path / "missing.xml")
    with pytest.raises(vekorvo.ParseError) as raised:
        vekorvo.read_scene_table(io.BytesIO(f"<Scene {XSI}>\n<PointAttributes/>\n<a>".encode()))
    assert raised.value.line == 3
    with pytest.raises(TypeError):
        vekorvo.read_scene_table(42)

    class Failing(io.RawIOBase):
        def readinto(self, buffer):
            raise ConnectionError("gone")

    with pytest.raises(ConnectionError, match="gone"):
        vekorvo.read_scene_table(Failing())


@pytest.mark.parametrize("blocked, call, package", [
    ("numpy", "read_scene_table(path)", "python3-numpy"),
    ("pandas", "read_scene_table(path, frame=True)", "python3-pandas"),
])
def test_without_numpy_or_pandas_only_the_table_says_what_to_install(sample_scene, blocked,
                                                                     call, package):
    script = textwrap.dedent(f"""
        import sys
        sys.modules[{blocked!r}] = None  # as if it were not installed
        import vekorvo
        path = sys.argv[1]
        assert len(list(vekorvo.read_scene(path))) == 12
        try:
            vekorvo.{call}
        except ImportError as error:
            print(error)
    """)
    result = subprocess.run([sys.executable, "-c", script, str(sample_scene)],
                            capture_output=True, text=True, env=os.environ)
    assert result.returncode == 0, result.stderr
    assert package in result.stdout and blocked in result.stdout
