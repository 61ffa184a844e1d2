#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Runs the attribute tool with --json on scenes that reach every outcome and checks that each
line it prints is JSON valid against the command's schema, that a run always prints something,
and that its last line gives the exit status the tool returned.

Usage: check_json.py TOOL SCHEMA_DIR SAMPLE_SCENE
"""
import json
import os
import subprocess
import sys
import tempfile

import jsonschema

XSI = 'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"'


def scene(body):
    return f'<Scene {XSI}>\n{body}\n</Scene>\n'


def main():
    tool, schema_dir, sample = sys.argv[1:4]
    validators = {}
    for command in ("dump", "roundtrip", "diff", "edit"):
        with open(os.path.join(schema_dir, f"{command}.schema.json"), encoding="utf-8") as f:
            schema = json.load(f)
        jsonschema.Draft202012Validator.check_schema(schema)
        validators[command] = jsonschema.Draft202012Validator(schema)

    # The schemas refuse what they should, so that passing them means something.
    for command, bad in (
        ("dump", {"file": "f", "line": 1, "column": 1, "path": "/S", "kind": "line",
                  "result": "S_OK", "set": {"colour": "blue"}, "warnings": []}),
        ("dump", {"status": 0, "error": "no"}),
        ("dump", {"status": 4, "error": "no", "code": "tag_mismatch"}),
        ("roundtrip", {"file": "f", "line": 1, "column": 1, "path": "/S", "kind": "line",
                       "read": "S_OK", "write": "S_OK"}),
        ("diff", {"change": "changed", "kind": "line", "pathA": "/S", "lineA": 1, "columnA": 1,
                  "pathB": "/S", "lineB": 1, "columnB": 1, "properties": []}),
        ("diff", {"change": "added", "kind": "line", "pathB": "/S", "lineB": 1, "columnB": 1,
                  "properties": [{"property": "colour", "before": "", "after": "1,2,3"}]}),
        ("edit", {"file": "f", "line": 1, "column": 1, "path": "/S", "kind": "line",
                  "before": {}, "after": {"colour": [1, 2, 3]}}),
        ("edit", {"status": 1, "error": "no"}),
    ):
        if validators[command].is_valid(bad):
            sys.exit(f"the {command} schema accepts {bad}")

    failures = []
    with tempfile.TemporaryDirectory() as work:
        def write(name, text):
            path = os.path.join(work, name)
            with open(path, "wb") as f:
                f.write(text.encode("utf-8") if isinstance(text, str) else text)
            return path

        mixed = write("mixed.xml", scene(
            '<Object name="plate">'
            '<L xsi:type="LineAttributes" lineType="Dashed" thickness="0,5"><color red="1"/></L>'
            '<L xsi:type="lineattributes"/><pointattributes/>'
            '<S xsi:type="SurfaceAttributes"><Color red="1" green="2" blue="3" alpha="4"/></S>'
            '<PointAttributes symbol="star"/><G xsi:type="GeneralAttributes" visible="no"/>'
            '</Object>'))
        refused = write("refused.xml", scene(
            '<S xsi:type="SurfaceAttributes"><Material/></S>'
            '<L xsi:type="LineAttributes"><Color red="1" green="2" blue="x"/></L>'))
        broken = write("broken.xml", "<Scene>\n  <Object>\n</Scene>")
        # A file name with a byte that is not UTF-8.
        strange = os.path.join(os.fsencode(work), b"caf\xe9.xml")
        with open(strange, "wb") as f:
            f.write(scene("").encode())

        cases = [
            ([], None, 0), ([sample], None, 0), ([mixed], None, 0), (["-"], mixed, 0),
            ([refused], None, 1), ([os.path.join(work, "missing.xml")], None, 3),
            ([work], None, 3), ([broken], None, 4), (["-"], "broken", 4),
            ([strange], None, 0), ([strange + b".missing"], None, 3),
            (["--yaml"], None, 2), (["-o", "x.svg"], None, 2),
            # Several files, each failure in its place, and every scene below a folder.
            ([mixed, refused], None, 1), ([mixed, "-j", "2", "a.xml", broken, refused], None, 4),
            (["-r", "-j", "3", work], None, 4),
        ]
        for command in ("dump", "roundtrip"):
            for arguments, stdin, status in cases:
                argv = [tool, command, "--json", *arguments]
                source = broken if stdin == "broken" else stdin
                with open(source if source else os.devnull, "rb") as given:
                    run = subprocess.run(argv, stdin=given, capture_output=True)
                failures += check(validators[command], argv, run, status)
        other = write("other.xml", scene(
            '<Object name="plate"><L xsi:type="LineAttributes" thickness="0.7"/></Object>'
            '<PointAttributes symbol="star"/>'))
        diff_cases = [
            ([mixed, mixed], None, 0), ([mixed, other], None, 1), (["-", other], mixed, 1),
            ([sample, refused], None, 1), ([mixed, os.path.join(work, "missing.xml")], None, 3),
            ([broken, mixed], None, 4), ([mixed], None, 2), ([strange, strange], None, 0),
        ]
        for arguments, stdin, status in diff_cases:
            argv = [tool, "diff", "--json", *arguments]
            with open(stdin if stdin else os.devnull, "rb") as given:
                run = subprocess.run(argv, stdin=given, capture_output=True)
            failures += check(validators["diff"], argv, run, status)
        # The edit command: its changes, its summary and each of its errors.
        entity = write("entity.xml", "<!DOCTYPE Scene [<!ENTITY l "
                       "\"<L xsi:type='LineAttributes'/>\">]>" + scene("&l;"))
        out = os.path.join(work, "out.xml")
        recolour = ["--set", "color=1,2,3"]
        edits = [
            ([sample, *recolour, "--dry-run"], 0), ([sample, *recolour, "-o", out], 0),
            ([mixed, *recolour, "--where", "kind=line", "--dry-run"], 0),
            ([refused, *recolour, "--dry-run"], 1),
            ([os.path.join(work, "missing.xml"), *recolour, "--dry-run"], 3),
            ([broken, *recolour, "--dry-run"], 4), ([entity, *recolour, "--dry-run"], 5),
            ([sample, "--set", "width=0.37", "--dry-run"], 2), ([sample, *recolour], 2),
        ]
        for arguments, status in edits:
            argv = [tool, "edit", "--json", *arguments]
            run = subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True)
            failures += check(validators["edit"], argv, run, status)
        # A wrong command line is answered in JSON before any command is known.
        for argv in ([tool, "--json"], [tool, "preview", "--json"], [tool, "show", "--json"]):
            run = subprocess.run(argv, capture_output=True)
            failures += check(validators["dump"], argv, run, 2)

    for failure in failures:
        print(failure)
    print(f"{len(cases) * 2 + len(diff_cases) + len(edits) + 3 - len(failures)} passed, "
          f"{len(failures)} failed")
    return 1 if failures else 0


def check(validator, argv, run, status):
    """The problems of one run: an exit status other than `status`, a line that is not valid
    JSON against `validator`, or a last line whose status differs from the exit status."""
    name = " ".join(os.fsdecode(a) for a in argv[1:])
    problems = []
    if run.returncode != status:
        problems.append(f"{name}: exit status {run.returncode}, expected {status}")
    lines = run.stdout.decode("utf-8", errors="strict").splitlines()
    if not lines:
        return problems + [f"{name}: no JSON printed"]
    last = None
    for number, line in enumerate(lines, 1):
        try:
            last = json.loads(line)
        except ValueError as error:
            problems.append(f"{name}: line {number} is not JSON ({error}): {line}")
            continue
        for error in validator.iter_errors(last):
            problems.append(f"{name}: line {number} does not match the schema: "
                            f"{error.message}: {line}")
    if isinstance(last, dict) and last.get("status") != run.returncode:
        problems.append(f"{name}: the last line gives status {last.get('status')}, "
                        f"the tool exited with {run.returncode}")
    return problems


if __name__ == "__main__":
    sys.exit(main())
