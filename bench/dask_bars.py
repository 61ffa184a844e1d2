#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""vekorvo.dask against its bar: F generated scene files of N objects (one line attributes
element each) read on a local cluster of W worker processes beside one of 1 worker, each with
one thread; the serial reading (read_scene_table on each file in this process) beside them.

    /usr/bin/python3 bench/dask_bars.py [--build build/release] [--files 16] [--objects 100000]
                                        [--workers 4] [--repeat 3]

Each cluster is started and warmed up by one untimed batch; the batches are then timed
--repeat times and the median is reported, with the cores free at the start. A batch is the
audit of the README (the files using each width, the files with refused elements, the files
that could not be read), which the workers reduce; the whole frames brought into this process
are timed beside it, where pickling the text columns is most of the work.
"""

import argparse
import pathlib
import statistics
import sys
import time
import warnings

import python_scenes

# The audit's groupby speaks of a later pandas; nothing to act on here.
warnings.filterwarnings("ignore", category=FutureWarning)


def timed(run, repeat):
    samples = []
    for _ in range(repeat):
        start = time.perf_counter()
        run()
        samples.append(time.perf_counter() - start)
    return statistics.median(samples)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", type=pathlib.Path, default=pathlib.Path("build/release"))
    parser.add_argument("--files", type=int, default=16)
    parser.add_argument("--objects", type=int, default=100_000)
    parser.add_argument("--workers", type=int, default=4)
    parser.add_argument("--repeat", type=int, default=3)
    options = parser.parse_args()
    sys.path.insert(0, str(options.build / "python"))
    import dask
    import distributed
    import vekorvo
    import vekorvo.dask

    usable, free = python_scenes.cores_free()
    with python_scenes.scratch_folder() as folder:
        files = []
        for number in range(options.files):
            files.append(pathlib.Path(folder) / f"scene{number:02}.xml")
            python_scenes.write_scene(files[-1], options.objects, seed=number)
        # One partition a file, so that the workers share the files evenly.
        scenes = vekorvo.dask.read_scenes(files, group_bytes=1)
        elements = options.files * options.objects

        def audit():
            rows = scenes.rows
            widths, refused, errors, count = dask.compute(
                rows.groupby("width").file.nunique(), rows[rows.result != "S_OK"].file.unique(),
                scenes.errors, rows.kind.count())
            assert count == elements and len(errors) == 0 and len(refused) == 0

        def frames():
            rows, errors = scenes.compute()
            assert len(rows) == elements and len(errors) == 0

        medians = {"serial, in this process": timed(
            lambda: [vekorvo.read_scene_table(path, frame=True) for path in files],
            options.repeat)}
        for workers in sorted({1, options.workers}):
            with distributed.LocalCluster(n_workers=workers, threads_per_worker=1,
                                          processes=True, dashboard_address=None) as cluster:
                with distributed.Client(cluster):
                    audit()
                    medians[f"{workers} worker(s)"] = timed(audit, options.repeat)
                    medians[f"{workers} worker(s), frames"] = timed(frames, options.repeat)

    print(f"{options.files} files of {options.objects} objects, median of {options.repeat}; "
          f"{usable} cores, about {free:.1f} free at the start")
    for name, value in medians.items():
        print(f"  {name:30} {value:8.2f} s  {value * 1e9 / elements:7.0f} ns/element")
    one = medians["1 worker(s)"]
    many = medians[f"{options.workers} worker(s)"]
    print(f"\nDask, {options.workers} workers / 1 worker (speed-up of the audit)  bar >= 3.0  "
          f"measured {one / many:.2f}x")
    one = medians["1 worker(s), frames"]
    many = medians[f"{options.workers} worker(s), frames"]
    print(f"the whole frames into this process, {options.workers} workers / 1 worker: "
          f"{one / many:.2f}x")


if __name__ == "__main__":
    main()
