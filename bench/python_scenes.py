# SPDX-License-Identifier: MIT
"""Scenes for the Python benchmarks, and the folder they go to: /dev/shm when there is one, so
that the disk plays no part; and the peak memory of reading one."""

import os
import subprocess
import sys
import tempfile

XSI = "http://www.w3.org/2001/XMLSchema-instance"
LINE_TYPES = ["solid", "dotted", "dashed", "dotDashed", "hidden"]
OBJECT = """  <Object name="part {n}">
    <LineAttributes xsi:type="LineAttributes" lineType="{line_type}" thickness="{thickness}">
      <Color red="{red}" green="{green}" blue="{blue}" alpha="{alpha}"/>
    </LineAttributes>
  </Object>
"""


def write_scene(path, objects, seed=0):
    """A scene of `objects` objects, each with one line attributes element whose values vary."""
    with open(path, "w") as scene:
        scene.write(f'<?xml version="1.0" encoding="UTF-8"?>\n<Scene xmlns:xsi="{XSI}">\n')
        for start in range(0, objects, 10_000):
            scene.write("".join(
                OBJECT.format(n=n, line_type=LINE_TYPES[(n + seed) % 5],
                              thickness=f"{((n + seed) % 20 + 1) * 0.05:.2f}",
                              red=n % 256, green=(7 * n) % 256, blue=(13 * n) % 256,
                              alpha=64 + n % 192)
                for n in range(start, min(objects, start + 10_000))))
        scene.write("</Scene>\n")


def scratch_folder():
    """A temporary folder for the scenes, removed with the object it gives."""
    base = "/dev/shm" if os.access("/dev/shm", os.W_OK) else None
    return tempfile.TemporaryDirectory(prefix="vek_py_bench.", dir=base)


def cores_free():
    """The cores this process may use, and about how many of them are idle (less the load)."""
    usable = len(os.sched_getaffinity(0))
    return usable, max(0.0, usable - os.getloadavg()[0])


def peak_memory(path, build):
    """The elements read_scene reads from `path` in a process of its own, and that process's
    resident set after importing vekorvo and at its peak, in bytes."""
    # VmHWM is the process's own high-water mark; ru_maxrss would carry the parent's over exec.
    script = """
import sys, vekorvo
def status(field):
    with open("/proc/self/status") as lines:
        return next(int(line.split()[1]) * 1024 for line in lines if line.startswith(field))
before = status("VmHWM:")
read = sum(1 for item in vekorvo.read_scene(sys.argv[1]) if item.record is not None)
print(read, before, status("VmHWM:"))
"""
    environment = dict(os.environ, PYTHONPATH=str(build / "python"))
    result = subprocess.run([sys.executable, "-c", script, str(path)], capture_output=True,
                            text=True, env=environment, check=True)
    read, before, peak = map(int, result.stdout.split())
    return read, before, peak
