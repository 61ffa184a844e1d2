# SPDX-License-Identifier: MIT
import os
import shutil
import subprocess
import sys
import textwrap

import pytest

import vekorvo
from conftest import under_sanitizer

pd = pytest.importorskip("pandas")
pytest.importorskip("dask.dataframe")
import vekorvo.dask  # noqa: E402  (after the skips, as it needs Dask)


@pytest.fixture
def vault(tmp_path, sample_scene):
    """A folder of generated scenes, the sample scene and a broken one, and a subfolder."""
    (tmp_path / "sub").mkdir()
    for number in range(5):
        folder = tmp_path / ("sub" if number == 4 else "")
        with vekorvo.SceneWriter(folder / f"scene{number}.xml") as writer:
            for n in range(20 * (number + 1)):
                record = vekorvo.Record(color=(n % 256, number, 7), width=n % 12 + 1)
                line = vekorvo.write_line(record, vekorvo.Kind.LINE, "LineAttributes")
                writer.append(vekorvo.Element("Object", {"name": f"o{n}"}, [line]))
    shutil.copy(sample_scene, tmp_path / "sample.xml")
    (tmp_path / "broken.xml").write_text("<Scene>\n<Object>")
    (tmp_path / "notes.txt").write_text("not a scene")
    return tmp_path


def serial(files):
    frames = []
    for name in files:
        try:
            rows = vekorvo.read_scene_table(name, frame=True)
        except (OSError, vekorvo.Error):
            continue
        rows.insert(0, "file", name)
        frames.append(rows)
    return pd.concat(frames, ignore_index=True)


def test_files_found_and_grouped_in_order(vault):
    files = vekorvo.dask.find_scenes([vault, vault / "missing.xml"], recursive=True)
    names = [os.path.relpath(name, vault) for name in files]
    assert names == ["broken.xml", "sample.xml", "scene0.xml", "scene1.xml", "scene2.xml",
                     "scene3.xml", "sub/scene4.xml", "missing.xml"]
    assert "sub/scene4.xml" not in [os.path.relpath(name, vault) for name in
                                    vekorvo.dask.find_scenes(vault)]
    sizes = [os.path.getsize(name) if os.path.exists(name) else 0 for name in files]
    for limit in [1, sum(sizes) // 3, sum(sizes)]:
        groups = vekorvo.dask.group_files(files, limit)
        assert [name for group in groups for name in group] == files
        assert all(len(group) == 1 or sum(os.path.getsize(n) if os.path.exists(n) else 0
                                          for n in group) <= limit for group in groups)
    assert len(vekorvo.dask.group_files(files, 1)) == len(files)
    assert len(vekorvo.dask.group_files(files, sum(sizes))) == 1


def check_batch(scenes, rows, errors, vault):
    expected = serial(scenes.files)
    assert rows.reset_index(drop=True).equals(expected)
    assert list(rows.dtypes) == list(scenes.rows.dtypes)
    assert [os.path.relpath(name, vault) for name in errors["file"]] == ["broken.xml",
                                                                          "missing.xml"]
    assert list(errors["error"]) == ["ParseError", "FileNotFoundError"]
    assert errors["line"][0] == 2 and errors["line"].isna()[1]
    assert "missing.xml" in errors["message"][1]


@pytest.mark.parametrize("group_bytes", [1, 64 << 20])
def test_a_batch_reads_what_the_serial_reading_reads_and_keeps_the_failures(vault,
                                                                             group_bytes):
    scenes = vekorvo.dask.read_scenes([vault, vault / "missing.xml"], recursive=True,
                                      group_bytes=group_bytes)
    assert scenes.rows.npartitions == (len(scenes.files) if group_bytes == 1 else 1)
    rows, errors = scenes.compute(scheduler="sync")
    check_batch(scenes, rows.reset_index(drop=True), errors.reset_index(drop=True), vault)
    # The audit of a vault: the widths in use, and the files with refused elements.
    widths = scenes.rows.dropna(subset=["width"]).groupby("width").size().compute()
    assert widths.sum() == serial(scenes.files)["width"].notna().sum()


@pytest.mark.skipif(bool(under_sanitizer()), reason="worker processes do not load the sanitizer")
@pytest.mark.filterwarnings("ignore::DeprecationWarning")  # the cluster's own event loop
def test_a_batch_on_a_cluster_of_two_worker_processes(vault):
    distributed = pytest.importorskip("distributed")
    scenes = vekorvo.dask.read_scenes([vault, vault / "missing.xml"], recursive=True,
                                      group_bytes=1)
    with distributed.LocalCluster(n_workers=2, processes=True, threads_per_worker=1,
                                  dashboard_address=None) as cluster:
        with distributed.Client(cluster):
            rows, errors = scenes.compute()
    check_batch(scenes, rows.reset_index(drop=True), errors.reset_index(drop=True), vault)


def test_without_dask_only_vekorvo_dask_says_what_to_install():
    script = textwrap.dedent("""
        import sys
        sys.modules["dask"] = None  # as if it were not installed
        import vekorvo
        try:
            import vekorvo.dask
        except ImportError as error:
            print(error)
    """)
    result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                            env=os.environ)
    assert result.returncode == 0, result.stderr
    assert "python3-dask" in result.stdout
