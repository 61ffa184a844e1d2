# SPDX-License-Identifier: MIT
import io
import os
import signal
import subprocess
import sys
import textwrap
import threading
import time

import pytest

import vekorvo
from conftest import under_sanitizer

XSI = 'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"'


def scene_text(count, tail="</Scene>"):
    """A scene of `count` objects with a point and a line each; the symbol and width vary."""
    objects = "".join(
        f'<Object name="o{n}"><PointAttributes symbol="{"star" if n % 2 else "cross"}"/>'
        f'<L xsi:type="LineAttributes" thickness="0.{n % 9 + 1}"/></Object>\n'
        for n in range(count))
    return f"<Scene {XSI}>\n{objects}{tail}"


def summary(items):
    return [(item.path, item.owner, item.line, item.record) for item in items]


def test_items_on_either_side_of_a_batch_end_are_all_kept_before_a_failure():
    # Several thousand elements span several batches; the text breaks after the last one.
    count = 3000
    broken = scene_text(count, tail="<Object></Scene>").encode()
    reader = vekorvo.read_scene(io.BytesIO(broken), elements=True)
    items = []
    with pytest.raises(vekorvo.ParseError):
        for item in reader:
            items.append(item)
    assert len(items) == 2 * count
    assert summary(items) == summary(vekorvo.read_scene(io.BytesIO(scene_text(count).encode())))
    assert [item.element.tag for item in items[-2:]] == ["PointAttributes", "L"]
    assert items[-1].owner == f"o{count - 1}" and items[-1].record.width is not None
    with pytest.raises(StopIteration):
        next(reader)


def test_threads_reading_their_own_scenes_read_what_one_thread_reads(tmp_path):
    paths = []
    for number in range(4):
        paths.append(tmp_path / f"scene{number}.xml")
        paths[-1].write_text(scene_text(2000 + 500 * number))
    expected = [summary(vekorvo.read_scene(path)) for path in paths]
    results = [None] * len(paths)

    def read(number):
        results[number] = summary(vekorvo.read_scene(paths[number]))

    threads = [threading.Thread(target=read, args=(n,)) for n in range(len(paths))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert results == expected


def test_one_reader_shared_by_threads_hands_out_every_item_once():
    count = 5000
    reader = vekorvo.read_scene(io.BytesIO(scene_text(count).encode()))
    seen = []
    failures = []

    def drain():
        while True:
            try:
                seen.append(next(reader).path)
            except StopIteration:
                return
            except ValueError as error:  # busy while another thread is inside the reader
                if "already in use" not in str(error):
                    failures.append(error)
                    return

    threads = [threading.Thread(target=drain) for _ in range(3)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert failures == []
    assert sorted(seen) == sorted(item[0] for item in summary(
        vekorvo.read_scene(io.BytesIO(scene_text(count).encode()))))


@pytest.fixture(scope="module")
def large_scene(tmp_path_factory):
    count = 200_000 if under_sanitizer() else 2_000_000
    path = tmp_path_factory.mktemp("large") / "large.xml"
    with open(path, "w") as scene:
        scene.write(f"<Scene {XSI}>\n")
        for _ in range(count // 10_000):
            scene.write('<Object><PointAttributes symbol="star"/></Object>\n' * 10_000)
        scene.write("</Scene>\n")
    return path


# list() never runs Python code between items and the table reads the whole scene in C++, so
# only the reader's own checks can see the signal. After it, a reader hands out the rest.
@pytest.mark.parametrize("read, after", [
    ("list(reader)", "assert reader.bytes_read < reader.total_bytes and any(reader)"),
    ("vekorvo.read_scene_table(path)", ""),
])
def test_ctrl_c_stops_a_read_that_only_c_code_drives(large_scene, read, after):
    script = textwrap.dedent(f"""
        import sys, time, vekorvo
        path = sys.argv[1]
        reader = vekorvo.read_scene(path)
        next(reader)
        print("reading", flush=True)
        try:
            {read}
            print("finished")
        except KeyboardInterrupt:
            print("interrupted", time.monotonic(), flush=True)
            {after}
    """)
    child = subprocess.Popen([sys.executable, "-c", script, str(large_scene)],
                             stdout=subprocess.PIPE, text=True, env=os.environ)
    assert child.stdout.readline() == "reading\n"
    time.sleep(0.05)
    sent = time.monotonic()
    child.send_signal(signal.SIGINT)
    out, _ = child.communicate(timeout=600)
    assert child.returncode == 0
    word, stopped = out.split()
    assert word == "interrupted"
    # Generous for a loaded machine: the reading checks every few milliseconds.
    assert float(stopped) - sent < 1.0
