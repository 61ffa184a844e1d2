#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when the files of a folder include one another in a loop: a header and the source of the
# same name count as one unit, so that A.cpp including B.h while B.cpp includes A.h is a loop.
# Units that depend on one another can be neither understood nor tested one at a time.
#   folders checked: platform, platform/xml, scene and tool (or those given as arguments)
set -euo pipefail
cd "$(dirname "$0")/../.."
[ $# -gt 0 ] || set -- platform platform/xml scene tool
exec /usr/bin/python3 - "$@" <<'PY'
import os
import re
import sys

failed = False
for folder in sys.argv[1:]:
    files = sorted(f for f in os.listdir(folder) if f.endswith((".h", ".cpp")))
    units = {os.path.splitext(f)[0] for f in files}
    uses = {unit: set() for unit in units}
    for name in files:
        unit = os.path.splitext(name)[0]
        with open(os.path.join(folder, name), encoding="utf-8") as text:
            for included in re.findall(r'^\s*#\s*include\s+"([^"]+)"', text.read(), re.M):
                other = os.path.splitext(included)[0]
                if os.path.exists(os.path.join(folder, included)) and other != unit:
                    uses[unit].add(other)
    # Depth-first search; a unit met again while it is still open closes a loop.
    state = {}
    def visit(unit, path):
        global failed
        state[unit] = "open"
        path.append(unit)
        for other in sorted(uses[unit]):
            if state.get(other) == "open":
                loop = path[path.index(other):] + [other]
                print(f"{folder}: include loop: {' -> '.join(loop)}")
                failed = True
            elif other not in state:
                visit(other, path)
        path.pop()
        state[unit] = "done"
    for unit in sorted(units):
        if unit not in state:
            visit(unit, [])
    if not failed:
        print(f"{folder}: {len(units)} units, no include loop")
sys.exit(1 if failed else 0)
PY
