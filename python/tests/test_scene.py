# SPDX-License-Identifier: MIT
import concurrent.futures
import csv
import gc
import gzip
import io
import json
import os
import pickle
import subprocess
import sys
import textwrap
import warnings

import pytest

import vekorvo
from conftest import under_sanitizer
from vekorvo import Kind, Record

XSI = 'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"'


def record_of_tool(set_values):
    """The record a fresh record becomes with what `dump --json` says the reader set."""
    names = {"colour": "color", "opacity": "opacity", "lineType": "line_type",
             "width": "width", "symbol": "symbol", "show": "show", "pick": "pick"}
    values = {names[key]: tuple(value) if key == "colour" else value
              for key, value in set_values.items() if key in names and value != "reset"}
    return Record(**values)


def assert_read_as_the_tool_dumps(path, tool):
    dumped = subprocess.run([tool, "dump", str(path), "--json"], capture_output=True,
                            text=True).stdout
    expected = [line for line in map(json.loads, dumped.splitlines()) if "path" in line]
    items = list(vekorvo.read_scene(path))
    assert len(items) == len(expected)
    for item, line in zip(items, expected):
        assert (item.line, item.column, item.path, item.kind) == (
            line["line"], line["column"], line["path"], line["kind"])
        assert item.owner == line.get("object")
        assert [warning.message for warning in item.warnings] == line["warnings"]
        if line["result"] in ("S_OK", "S_FALSE"):
            assert item.error is None and item.reason is None
            assert item.record == record_of_tool(line["set"]), item.path
        else:
            assert item.record is None and item.error is not None
            assert item.reason == line["refused"] and item.reason in str(item.error)
    return items


def test_the_sample_scene_reads_as_the_tool_dumps_it(sample_scene, tool):
    items = assert_read_as_the_tool_dumps(sample_scene, tool)
    assert len(items) == 12


def scene_records():
    return [
        (vekorvo.write_general, Kind.STATES, Record(show=1, pick=0), "GeneralAttributes"),
        (vekorvo.write_surface, Kind.SURFACE, Record(color=(40, 70, 160), opacity=128),
         "SurfaceAttributes"),
        (vekorvo.write_line, Kind.LINE, Record(color=(200, 40, 10), line_type=3, width=7),
         "LineAttributes"),
        (vekorvo.write_point, Kind.POINT, Record(color=(220, 150, 0), symbol=7),
         "PointAttributes"),
    ]


def write_scene(target, **options):
    objects = []
    with vekorvo.SceneWriter(target, **options) as writer:
        for number in range(3):
            children = [write(record, kind, tag) for write, kind, record, tag in
                        scene_records()]
            objects.append(vekorvo.Element("Object", {"n": str(number)}, children))
            writer.append(objects[-1])
    return objects


@pytest.mark.parametrize("options", [{}, {"indent": True}, {"declaration": False}])
def test_a_written_scene_reads_back(tmp_path, tool, options):
    path = tmp_path / "scene.xml"
    objects = write_scene(path, **options)
    assert vekorvo.parse(path.read_bytes()) == vekorvo.Element("Scene", {"xmlns:xsi": XSI[11:-1]},
                                                               objects)
    assert_read_as_the_tool_dumps(path, tool)
    items = list(vekorvo.read_scene(path, elements=True))
    assert [item.kind for item in items] == ["general", "surface", "line", "point"] * 3
    for item, (_, _, record, _) in zip(items, scene_records() * 3):
        assert item.record == record and item.error is None
    assert [item.element for item in items] == [child for o in objects for child in o.children]


def test_file_objects_read_and_write_as_paths_do(tmp_path):
    path = tmp_path / "scene.xml"
    write_scene(path)
    memory = io.BytesIO()
    write_scene(memory)
    assert memory.getvalue() == path.read_bytes()
    with gzip.open(tmp_path / "scene.xml.gz", "wb") as packed:
        write_scene(packed)
    expected = [(item.path, item.record) for item in vekorvo.read_scene(path)]
    memory.seek(0)
    sources = [memory, gzip.open(tmp_path / "scene.xml.gz", "rb"), open(path, "rb")]
    for source in sources:
        with source:
            assert [(item.path, item.record) for item in vekorvo.read_scene(source)] == expected


def test_bad_sources_and_targets_raise_type_error(tmp_path):
    (tmp_path / "a.xml").write_text("<Scene/>")
    with open(tmp_path / "a.xml") as text_file:
        with pytest.raises(TypeError, match="binary mode"):
            list(vekorvo.read_scene(text_file))
    with pytest.raises(TypeError):
        vekorvo.read_scene(42)
    with pytest.raises(TypeError):
        with vekorvo.SceneWriter(io.StringIO("")):
            pass


def test_a_reader_failure_is_an_item_and_the_reading_goes_on():
    text = (f'<Scene {XSI}><S xsi:type="SurfaceAttributes"><Material/></S>'
            '<L xsi:type="LineAttributes"><Color red="x"/></L><PointAttributes/></Scene>')
    first, second, third = vekorvo.read_scene(io.BytesIO(text.encode()))
    assert isinstance(first.error, NotImplementedError) and first.record is None
    assert first.reason_code == "material-first" and "Material" in first.reason
    assert second.reason_code == "bad-colour" and second.reason in str(second.error)
    assert isinstance(second.error, vekorvo.Error) and second.error.code == vekorvo.E_FAIL
    assert third.error is None and third.record == Record(symbol=8)


def test_items_carry_the_owner_the_place_and_warnings_as_values():
    text = (f'<Scene {XSI}>\n<Object name="wall"><L xsi:type="LineAttributes" lineType="Dashed"/>'
            '</Object><PointAttributes symbol="star"/></Scene>')
    line, point = vekorvo.read_scene(io.BytesIO(text.encode()))
    assert (line.owner, line.offset, line.line) == ("wall", text.index("<L "), 2)
    assert point.owner is None and point.warnings == []
    (warning,) = line.warnings
    assert warning == vekorvo.SceneWarning(
        "unknown-line-type", "lineType", warning.message, "dashed")
    assert "did you mean" in warning.message



def test_paths_and_owners_of_every_length_come_back_whole():
    # An item keeps short texts in itself and long ones apart: lengths about that bound, in
    # bytes, with characters of several bytes among them.
    owners = ["a", "é" * 23, "b" * 47, "c" * 48, "ü" * 24 + "d", "e" * 300]
    tags = ["L", "L" * 27, "L" * 28, "L" * 29, "Ł" * 20, "L" * 200]
    objects = "".join(
        f'<Object name="{owner}"><{tag} xsi:type="LineAttributes"/></Object>'
        for owner, tag in zip(owners, tags))
    items = list(vekorvo.read_scene(io.BytesIO(f"<Scene {XSI}>{objects}</Scene>".encode())))
    assert [(item.owner, item.path) for item in items] == [
        (owner, f"/Scene/Object[{number}]/{tag}[1]")
        for number, (owner, tag) in enumerate(zip(owners, tags), 1)]
    assert {len(item.path.encode()) for item in items} >= {47, 48, 49}


def test_an_items_values_are_made_once_and_outlive_the_reader():
    text = (f'<Scene {XSI}><Object name="wall"><L xsi:type="LineAttributes" lineType="Dashed"/>'
            '</Object><S xsi:type="SurfaceAttributes"><Material/></S></Scene>')
    with vekorvo.read_scene(io.BytesIO(text.encode()), elements=True) as reader:
        line, surface = list(reader)
    del reader
    gc.collect()
    for item in line, surface:
        for name in ["kind", "path", "owner", "record", "error", "warnings", "reason",
                     "reason_code", "element"]:
            assert getattr(item, name) is getattr(item, name), name
    line.record.width = 3  # the item's own record, not a fresh one each time
    assert line.record.width == 3 and line.as_dict()["width"] == 3
    assert (line.kind, line.path, line.owner) == ("line", "/Scene/Object[1]/L[1]", "wall")
    assert line.element.tag == "L" and surface.record is None and surface.error is not None
    with pytest.raises(TypeError):
        type(line)()

def test_symbol_and_line_type_enums_come_from_the_vocabulary():
    assert vekorvo.Symbol.FULL_CIRCLE == 5 and vekorvo.Symbol.SMALL_DOT == 9
    assert 6 not in set(vekorvo.Symbol)
    assert vekorvo.LineType.DASHED == 3 and vekorvo.LineType.DOT_DASHED == 4
    assert [t.value for t in vekorvo.LineType] == list(range(1, 8))


def test_text_that_is_not_well_formed_raises_where_the_reading_reaches_it():
    text = (f'<Scene {XSI}>\n<PointAttributes symbol="star"/>\n'
            '<PointAttributes symbol="cross"/>\n  <Object></Scene>')
    items = vekorvo.read_scene(io.BytesIO(text.encode()))
    assert [item.record.symbol for item in [next(items), next(items)]] == [7, 1]
    with pytest.raises(vekorvo.ParseError) as raised:
        next(items)
    assert raised.value.line == 4 and raised.value.column is not None
    assert raised.value.reason_code == "tag-mismatch"
    assert "line 4" in str(raised.value)
    with pytest.raises(StopIteration):
        next(items)


def test_a_missing_file_raises_os_error(tmp_path):
    with pytest.raises(OSError, match="missing.xml"):
        vekorvo.read_scene(tmp_path / "missing.xml")
    with pytest.raises(OSError):
        vekorvo.SceneWriter(tmp_path / "no" / "such" / "folder.xml")


def test_what_a_file_object_raises_comes_through():
    class Failing(io.RawIOBase):
        def __init__(self):
            self.calls = 0

        def read(self, size=-1):
            self.calls += 1
            if self.calls > 1:
                raise ConnectionError("gone")
            return f"<Scene {XSI}><PointAttributes/>".encode()

        def write(self, data):
            raise ConnectionError("full")

    with pytest.raises(ConnectionError, match="gone"):
        list(vekorvo.read_scene(Failing()))
    with pytest.raises(ConnectionError, match="full"):
        with vekorvo.SceneWriter(Failing()) as writer:
            writer.append(vekorvo.Element("Object"))


def test_the_writer_refuses_what_xml_cannot_carry_and_calls_out_of_order(tmp_path):
    memory = io.BytesIO()
    writer = vekorvo.SceneWriter(memory, declaration=False)
    with pytest.raises(ValueError):
        writer.append(vekorvo.Element("bad name"))
    writer.append(vekorvo.Element("good"))
    writer.close()
    writer.close()
    with pytest.raises(ValueError):
        writer.append(vekorvo.Element("late"))
    assert memory.getvalue() == f"<Scene {XSI}><good/></Scene>".encode()


def test_a_root_of_the_callers_gets_the_xsi_declaration_unless_it_has_one():
    declared = {"xmlns:xsi": XSI[11:-1]}
    for attributes, written in [({"v": "1"}, f'<World v="1" {XSI}>'),
                                ({**declared, "v": "1"}, f'<World {XSI} v="1">')]:
        memory = io.BytesIO()
        with vekorvo.SceneWriter(memory, vekorvo.Element("World", attributes, [
                vekorvo.Element("Header")]), declaration=False) as writer:
            writer.append(vekorvo.Element("good"))
        assert memory.getvalue() == f"{written}<Header/><good/></World>".encode()


def test_an_exception_inside_the_writer_leaves_the_scene_unclosed(tmp_path):
    path = tmp_path / "scene.xml"
    with pytest.raises(KeyError):
        with vekorvo.SceneWriter(path) as writer:
            writer.append(vekorvo.Element("Object"))
            raise KeyError("stop")
    with pytest.raises(vekorvo.ParseError):
        vekorvo.parse(path.read_bytes())


def test_a_million_elements_read_in_bounded_memory(tmp_path):
    # The scene is made in chunks; reading it keeps one element at a time whatever its size.
    # Under a sanitizer a tenth of it shows the same paths in a tenth of the time.
    count = 100_000 if under_sanitizer() else 1_000_000
    path = tmp_path / "large.xml"
    line = ('<Object><LineAttributes xsi:type="LineAttributes" lineType="dashed" '
            'thickness="0.35"><Color red="200" green="40" blue="10"/></LineAttributes></Object>\n')
    with open(path, "w") as scene:
        scene.write(f"<Scene {XSI}>\n")
        for _ in range(count // 10_000):
            scene.write(line * 10_000)
        scene.write("</Scene>\n")
    # VmHWM is the process's own high-water mark; ru_maxrss would carry pytest's over exec.
    script = textwrap.dedent("""
        import sys, vekorvo
        def high_water():
            with open("/proc/self/status") as lines:
                return next(int(line.split()[1]) * 1024 for line in lines
                            if line.startswith("VmHWM:"))
        before = high_water()
        count = 0
        for item in vekorvo.read_scene(sys.argv[1]):
            count += item.record.width == 7
        last = item.path
        print(count, last, high_water() - before)
    """)
    result = subprocess.run([sys.executable, "-c", script, str(path)], capture_output=True,
                            text=True, env=os.environ, timeout=600)
    read, last, growth = result.stdout.split()
    assert int(read) == count and last.startswith(f"/Scene/Object[{count}]/LineAttributes")
    if not under_sanitizer():
        assert int(growth) < path.stat().st_size // 10, result.stdout


def test_a_gzip_file_is_read_by_path_and_refused_as_a_file_object_with_a_way_out(tmp_path, tool):
    plain = tmp_path / "scene.xml"
    write_scene(plain)
    packed = tmp_path / "scene.xml.gz"
    packed.write_bytes(gzip.compress(plain.read_bytes()))
    # By its magic bytes, not its name.
    renamed = tmp_path / "scene.data"
    renamed.write_bytes(packed.read_bytes())
    expected = [(item.path, item.record) for item in vekorvo.read_scene(plain)]
    for path in (packed, renamed):
        assert [(item.path, item.record) for item in vekorvo.read_scene(path)] == expected
        assert vekorvo.diff_scenes(plain, path) == []
    with open(packed, "rb") as raw:
        with pytest.raises(vekorvo.ParseError, match="gzip-compressed.*decompress it"):
            list(vekorvo.read_scene(raw))
    result = subprocess.run([tool, "dump", str(packed)], capture_output=True, text=True)
    assert result.returncode != 0 and "decompress it first" in result.stderr


def test_the_reader_is_a_context_manager_that_closes_what_it_opened(tmp_path):
    path = tmp_path / "scene.xml.gz"
    with gzip.open(path, "wb") as packed:
        write_scene(packed)
    def open_files():
        return len(os.listdir("/proc/self/fd"))

    before = open_files()
    with vekorvo.read_scene(path) as items:
        first = next(items)
        assert open_files() == before + 1
    assert first.kind == "general" and open_files() == before
    with pytest.raises(StopIteration):
        next(items)
    assert items.bytes_read > 0
    items.close()
    # The caller's own file stays open and the caller's.
    memory = io.BytesIO(gzip.decompress(path.read_bytes()))
    with vekorvo.read_scene(memory) as items:
        assert len(list(items)) == 12
    assert not memory.closed


def test_a_writer_never_closed_warns_and_its_scene_lacks_the_end_tag():
    memory = io.BytesIO()
    writer = vekorvo.SceneWriter(memory, declaration=False)
    writer.append(vekorvo.Element("Object"))
    with pytest.warns(ResourceWarning, match="never closed"):
        del writer
        gc.collect()
    assert memory.getvalue() == f"<Scene {XSI}><Object/>".encode()
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        vekorvo.SceneWriter(io.BytesIO()).close()
        with pytest.raises(KeyError):
            with vekorvo.SceneWriter(io.BytesIO()):
                raise KeyError("abandoned on purpose")
        gc.collect()


def test_text_files_are_refused_at_once(tmp_path):
    (tmp_path / "a.xml").write_text("<Scene/>")
    with open(tmp_path / "a.xml") as text_file:
        with pytest.raises(TypeError, match="binary mode"):
            vekorvo.read_scene(text_file)
    with open(tmp_path / "b.xml", "w") as text_file:
        with pytest.raises(TypeError, match=r"binary mode \('wb'\)"):
            vekorvo.SceneWriter(text_file)


@pytest.mark.parametrize("answer,error,message", [
    (0, OSError, "took 0 of"),
    ("written", TypeError, "write\\(\\) gave str, not the number of bytes written"),
    (10**6, OSError, "took 1000000 of"),
])
def test_a_file_object_whose_write_misbehaves_fails_at_once(answer, error, message):
    class Misbehaving:
        def write(self, data):
            return answer

    with pytest.raises(error, match=message) as raised:
        writer = vekorvo.SceneWriter(Misbehaving())
        writer.close()
    assert isinstance(raised.value, vekorvo.Error)


def test_items_give_rows_for_a_table(tmp_path):
    text = (f'<Scene {XSI}><Object name="rod"><L xsi:type="LineAttributes" lineType="Dashed">'
            '<Color red="1" green="2" blue="3"/></L></Object>'
            '<S xsi:type="SurfaceAttributes"><Material/></S></Scene>')
    line, surface = (item.as_dict() for item in vekorvo.read_scene(io.BytesIO(text.encode())))
    assert {key: line[key] for key in ("kind", "path", "owner", "line", "reason", "color")} == {
        "kind": "line", "path": "/Scene/Object[1]/L[1]", "owner": "rod", "line": 1,
        "reason": None, "color": (1, 2, 3)}
    assert "did you mean" in line["warnings"] and line["line_type"] == vekorvo.LineType.SOLID
    assert surface["reason_code"] == "material-first" and surface["warnings"] is None
    assert set(line) == set(surface) and surface["color"] is None
    with open(tmp_path / "rows.csv", "w", newline="") as table:
        writer = csv.DictWriter(table, fieldnames=list(line))
        writer.writeheader()
        writer.writerows([line, surface])
    assert (tmp_path / "rows.csv").read_text().splitlines()[1].startswith("line,/Scene/Object[1]")


def read_all(path):
    return [(item.path, item.record, item.error) for item in vekorvo.read_scene(path)]


def test_scenes_are_read_in_worker_processes_and_their_failures_come_back(tmp_path):
    good = tmp_path / "good.xml"
    write_scene(good)
    refused = tmp_path / "refused.xml"
    refused.write_text(f'<Scene {XSI}><S xsi:type="SurfaceAttributes"><Material/></S></Scene>')
    bad = tmp_path / "bad.xml"
    bad.write_text(f"<Scene {XSI}>\n<Object>\n</Scene>")
    with concurrent.futures.ProcessPoolExecutor(max_workers=2) as pool:
        results = [pool.submit(read_all, path) for path in (good, refused, bad)]
        assert results[0].result() == read_all(good)
        ((_, record, error),) = results[1].result()
        assert record is None and isinstance(error, NotImplementedError)
        assert "Material" in str(error)
        with pytest.raises(vekorvo.ParseError) as raised:
            results[2].result()
    assert raised.value.line == 3 and "bad.xml" in str(raised.value)


def test_items_records_and_elements_pickle_as_they_are():
    text = (f'<Scene {XSI}><L xsi:type="LineAttributes" lineType="Dashed"/>'
            '<S xsi:type="SurfaceAttributes"><Material/></S></Scene>')
    for item in vekorvo.read_scene(io.BytesIO(text.encode()), elements=True):
        back = pickle.loads(pickle.dumps(item))
        assert repr(back) == repr(item) and back.as_dict() == item.as_dict()
        assert (back.element, back.warnings) == (item.element, item.warnings)
        assert type(back.error) is type(item.error)
    deep = vekorvo.parse("<a>" * 100_000 + "</a>" * 100_000)
    assert pickle.loads(pickle.dumps(deep)) == deep
    record = Record(color=(1, 2, 3), symbol=7, visible=False, pick_inheritance=1)
    assert pickle.loads(pickle.dumps(record)) == record
    change = vekorvo.SceneChange("added", "/Scene/L[1]", "line", None, 2, (("width", None, "7"),))
    assert pickle.loads(pickle.dumps(change)) == change


def test_the_readme_example_runs_from_the_source_tree(sample_scene):
    example = sample_scene.parents[2] / "python" / "examples" / "first_steps.py"
    result = subprocess.run([sys.executable, str(example)], capture_output=True, text=True,
                            cwd=sample_scene.parents[2], env=os.environ, timeout=60)
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert "/Scene/Object[2]/LineAttributes[1] (200, 40, 10) <LineType.DASHED: 3> 0.35 mm" in lines
    assert lines[-1].startswith('<LineAttributes xsi:type="LineAttributes" lineType="dashed"')


def test_a_path_named_dash_is_a_file_not_standard_input(tmp_path, monkeypatch, sample_scene):
    monkeypatch.chdir(tmp_path)
    (tmp_path / "-").write_bytes(sample_scene.read_bytes())
    assert len(list(vekorvo.read_scene("-"))) == 12
    assert vekorvo.diff_scenes("-", sample_scene) == []
    assert vekorvo.edit_scene("-", "out.xml", lambda item, record: None) == 0
