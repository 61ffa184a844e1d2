# SPDX-License-Identifier: MIT
import errno
import io
import pickle

import pytest

import vekorvo


def refused_material():
    vekorvo.read_surface(vekorvo.parse('<S><Material/><Color red="1" green="2" blue="3"/></S>'))


@pytest.mark.parametrize("call,builtin,message", [
    (refused_material, NotImplementedError, "a Material child comes before any colour child"),
    (lambda: vekorvo.read_line(vekorvo.parse('<L><Color red="x"/></L>')), vekorvo.Error,
     'red="x" is not a decimal integer 0..255'),
    (lambda: vekorvo.Element("a b").to_xml(), ValueError, "E_INVALIDARG"),
    (lambda: vekorvo.Record(opacity=256), ValueError, "0..255"),
    (lambda: vekorvo.Record(opacity="1"), TypeError, "not str"),
    (lambda: vekorvo.write_line(vekorvo.Record(), "line", "E"), TypeError, "kind must be an int"),
    (lambda: vekorvo.read_line("<L/>"), TypeError, "must be a vekorvo.Element, not str"),
    (lambda: vekorvo.parse("<a>"), ValueError, "not well-formed XML at line 1"),
    (lambda: vekorvo.SceneWriter(io.BytesIO()).append(None), TypeError, "NoneType"),
])
def test_every_failure_is_a_vekorvo_error_and_the_builtin_with_its_reason(call, builtin, message):
    with pytest.raises(vekorvo.Error) as raised:
        call()
    assert isinstance(raised.value, builtin)
    assert message in str(raised.value)


@pytest.mark.parametrize("open_it", [
    vekorvo.read_scene,
    vekorvo.parse_file,
    lambda path: vekorvo.diff_scenes(path, path),
    lambda path: vekorvo.edit_scene(path, path.parent / "out.xml", lambda item, record: None),
])
def test_a_file_that_cannot_be_opened_raises_the_os_error_of_open(tmp_path, open_it):
    missing = tmp_path / "missing.xml"
    with pytest.raises(FileNotFoundError) as raised:
        open_it(missing)
    assert isinstance(raised.value, vekorvo.FileError)
    assert (raised.value.errno, raised.value.filename) == (errno.ENOENT, missing)
    with pytest.raises(IsADirectoryError):
        open_it(tmp_path)


def test_a_scene_that_cannot_be_created_raises_the_os_error_of_open(tmp_path):
    with pytest.raises(FileNotFoundError) as raised:
        vekorvo.SceneWriter(tmp_path / "no" / "such.xml")
    assert raised.value.errno == errno.ENOENT and isinstance(raised.value, vekorvo.Error)
    with pytest.raises(IsADirectoryError):
        vekorvo.SceneWriter(str(tmp_path))


@pytest.mark.parametrize("call", [
    vekorvo.read_scene, vekorvo.parse_file, vekorvo.SceneWriter,
    lambda path: vekorvo.diff_scenes(path, path),
])
def test_paths_with_a_nul_are_refused_and_bytes_are_no_path(tmp_path, call):
    # A path cut at the NUL would name another file.
    (tmp_path / "scene.xml").write_text("<Scene/>")
    with pytest.raises(ValueError, match="null byte"):
        call(str(tmp_path / "scene.xml") + "\0anything")
    with pytest.raises(TypeError):
        call(bytes(tmp_path / "scene.xml"))


def exceptions():
    made = [vekorvo.Error("plain", vekorvo.S_FALSE), vekorvo.ArgumentError("bad"),
            vekorvo.ArgumentTypeError("type"), vekorvo.OutOfMemoryError("full"),
            vekorvo.UnsupportedError("material"),
            vekorvo.ParseError("t.xml: not well-formed", "why", 3, 1, 4, "tag-mismatch"),
            vekorvo.FileError("cannot read")]
    for call in (refused_material, lambda: vekorvo.parse_file("/nonexistent/scene.xml")):
        try:
            call()
        except vekorvo.Error as error:
            made.append(error)
    return made


@pytest.mark.parametrize("error", exceptions(), ids=lambda error: type(error).__name__)
def test_every_exception_pickles_as_itself(error):
    back = pickle.loads(pickle.dumps(error))
    assert type(back) is type(error) and str(back) == str(error)
    assert vars(back) == vars(error) and back.args == error.args
    if isinstance(error, OSError):
        assert (back.errno, back.filename) == (error.errno, error.filename)
