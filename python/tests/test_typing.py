# SPDX-License-Identifier: MIT
import ast
import inspect
import os
import pathlib
import pydoc
import re
import shutil
import subprocess

import pytest

import vekorvo

TYPED = pathlib.Path(__file__).parent / "typed"


def run_mypy(tmp_path, source):
    if shutil.which("mypy") is None:
        pytest.skip("mypy is not installed (cmake/install-deps.sh installs it)")
    package_root = pathlib.Path(vekorvo.__file__).parents[1]
    env = {**os.environ, "MYPYPATH": str(package_root)}
    return subprocess.run(
        ["mypy", "--strict", "--no-error-summary", "--cache-dir", str(tmp_path / "cache"),
         str(source)], capture_output=True, text=True, env=env, timeout=300)


def test_everyday_use_passes_mypy_strict(tmp_path):
    result = run_mypy(tmp_path, TYPED / "good_use.py")
    assert result.returncode == 0, result.stdout + result.stderr


def test_misuse_fails_mypy_strict_on_each_marked_line(tmp_path):
    source = TYPED / "bad_use.py"
    marked = {number for number, line in enumerate(source.read_text().splitlines(), 1)
              if "# E:" in line}
    result = run_mypy(tmp_path, source)
    flagged = {int(m.group(1)) for m in re.finditer(r"bad_use\.py:(\d+): error", result.stdout)}
    assert flagged == marked, result.stdout


def test_the_enum_stubs_name_the_members_the_library_has():
    stub = ast.parse((pathlib.Path(vekorvo.__file__).parent / "_enums.pyi").read_text())
    for node in stub.body:
        if isinstance(node, ast.ClassDef):
            declared = [(target.targets[0].id, target.value.value) for target in node.body]
            assert declared == [(m, v.value) for m, v in
                                getattr(vekorvo, node.name).__members__.items()], node.name


@pytest.mark.parametrize("callable_,signature", [
    (vekorvo.read_scene, "(source, *, elements=False)"),
    (vekorvo.read_scene_table, "(source, *, frame=False)"),
    (vekorvo.diff_scenes, "(a, b)"),
    (vekorvo.edit_scene, "(src, dst, fn)"),
    (vekorvo.parse, "(text)"),
    (vekorvo.parse_file, "(path)"),
    (vekorvo.write_point, "(record, kind, name)"),
    (vekorvo.read_general, "(element, *, into=None)"),
    (vekorvo.Element, "(tag, attributes=None, children=())"),
    (vekorvo.SceneWriter, "(target, root=None, *, indent=False, declaration=True)"),
    (vekorvo.Element("a").get, "(name, default=None)"),
    (vekorvo.Record().as_dict, "()"),
])
def test_signatures_are_real_for_inspect_and_help(callable_, signature):
    assert str(inspect.signature(callable_)) == signature
    assert signature[1:-1] in pydoc.render_doc(callable_)


def test_the_record_signature_names_every_property():
    parameters = inspect.signature(vekorvo.Record).parameters
    assert set(parameters) == set(vekorvo.Record().as_dict()) - {"width_mm"}
    assert all(p.kind is p.KEYWORD_ONLY and p.default is None for p in parameters.values())


def test_the_version_is_the_projects():
    cmake = (pathlib.Path(__file__).parents[2] / "CMakeLists.txt").read_text()
    assert vekorvo.__version__ == re.search(r"VERSION (\d+\.\d+\.\d+)", cmake.split("project(")[1])[1]
