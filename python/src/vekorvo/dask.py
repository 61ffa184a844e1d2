# SPDX-License-Identifier: MIT
"""Many scene files at once on Dask: the rows of read_scene_table, one partition per file or
per group of small files, and the files that could not be read as rows of their own.

    from distributed import Client
    import vekorvo.dask
    client = Client("scheduler:8786")           # or Client() for a cluster on this machine
    scenes = vekorvo.dask.read_scenes(["vault/"], pattern="*.xml", recursive=True)
    rows, errors = scenes.compute()             # pandas frames; each file is read once

Runs on whatever scheduler Dask is set to use, a distributed cluster included; its workers
need vekorvo too. Needs Dask's DataFrame (python3-dask, python3-pandas); a cluster needs
python3-distributed.
"""

import importlib
import io
import os
import pathlib
from typing import Any, Iterable, List, NamedTuple, Sequence, Tuple, Union

# Imported by name, as Any: neither package carries types to check against.
try:
    dask: Any = importlib.import_module("dask")
    dd: Any = importlib.import_module("dask.dataframe")
    pd: Any = importlib.import_module("pandas")
except ImportError as missing:
    raise ImportError(f"vekorvo.dask needs Dask's DataFrame ({missing.name} is missing): "
                      "install python3-dask and python3-pandas, and python3-distributed for "
                      "a cluster") from missing

import vekorvo

_Source = Union[str, "os.PathLike[str]"]

#: The columns of the errors frame: the file, the exception's type name, its message, and the
#: line where the text stopped being well-formed (<NA> for any other failure).
ERROR_COLUMNS = ["file", "error", "message", "line"]


class Scenes(NamedTuple):
    """What read_scenes gives: two dask DataFrames over the same reading.

    ``rows`` holds a row per attribute element, the columns of read_scene_table(frame=True)
    after a ``file`` column; ``errors`` a row per file that could not be read (ERROR_COLUMNS).
    ``files`` lists the files in the order of their rows.
    """

    rows: Any
    errors: Any
    files: List[str]

    def compute(self, **options: Any) -> Tuple[Any, Any]:
        """Both frames as pandas DataFrames, reading each file once."""
        return dask.compute(self.rows, self.errors, **options)  # type: ignore[no-any-return]


def find_scenes(sources: Union[_Source, Iterable[_Source]], *, pattern: str = "*.xml",
                recursive: bool = False) -> List[str]:
    """The files named, and those in the folders named that match `pattern` (in their
    subfolders too when `recursive`), in the order given and sorted within a folder. A name
    that is neither a file nor a folder is kept, so that its failure is reported. One path
    alone may stand for the list."""
    if isinstance(sources, (str, os.PathLike)):
        sources = [sources]
    files: List[str] = []
    for source in sources:
        path = pathlib.Path(source)
        if path.is_dir():
            found = path.rglob(pattern) if recursive else path.glob(pattern)
            files.extend(sorted(str(name) for name in found if name.is_file()))
        else:
            files.append(str(path))
    return files


def group_files(files: Sequence[str], group_bytes: int) -> List[List[str]]:
    """Consecutive files gathered until a group holds `group_bytes`; a larger file is a group
    of its own. A file whose size cannot be read counts as empty."""
    groups: List[List[str]] = []
    size = 0
    for name in files:
        try:
            length = os.path.getsize(name)
        except OSError:
            length = 0
        if not groups or (groups[-1] and size + length > group_bytes):
            groups.append([])
            size = 0
        groups[-1].append(name)
        size += length
    return groups


def _empty_rows() -> Any:
    rows = vekorvo.read_scene_table(io.BytesIO(b"<Scene/>"), frame=True)
    rows.insert(0, "file", pd.Series([], dtype=object))
    return rows


def _empty_errors() -> Any:
    return pd.DataFrame({"file": pd.Series([], dtype=object),
                         "error": pd.Series([], dtype=object),
                         "message": pd.Series([], dtype=object),
                         "line": pd.Series([], dtype="Int64")})


def read_group(files: Sequence[str]) -> Tuple[Any, Any]:
    """The rows of each of `files` and the errors of those that could not be read, as two
    pandas DataFrames. A failure is kept as an error row and the other files are still read."""
    frames = []
    failures = []
    for name in files:
        try:
            rows = vekorvo.read_scene_table(name, frame=True)
        except Exception as error:  # every failure of a file is a row of the errors frame
            failures.append({"file": name, "error": type(error).__name__, "message": str(error),
                             "line": getattr(error, "line", None)})
            continue
        rows.insert(0, "file", name)
        frames.append(rows)
    # One file's frame is taken as it is: a concatenation would copy every column.
    if not frames:
        rows = _empty_rows()
    elif len(frames) == 1:
        rows = frames[0]
    else:
        rows = pd.concat(frames, ignore_index=True)
    errors = _empty_errors()
    if failures:
        errors = pd.DataFrame(failures, columns=ERROR_COLUMNS).astype(errors.dtypes.to_dict())
    return rows, errors


def read_scenes(sources: Union[_Source, Iterable[_Source]], *, pattern: str = "*.xml",
                recursive: bool = False, group_bytes: int = 64 << 20) -> Scenes:
    """The attribute rows of many scene files as a dask DataFrame, and the files that could not
    be read as another, from one task per group of files (see find_scenes and group_files).

    Nothing is read until the frames are computed; compute both at once (Scenes.compute or
    dask.compute) to read each file once.
    """
    files = find_scenes(sources, pattern=pattern, recursive=recursive)
    groups = group_files(files, group_bytes)
    tasks = [dask.delayed(read_group, pure=True, nout=2)(group) for group in groups]
    if not tasks:
        return Scenes(dd.from_pandas(_empty_rows(), npartitions=1),
                      dd.from_pandas(_empty_errors(), npartitions=1), files)
    rows = dd.from_delayed([rows for rows, _ in tasks], meta=_empty_rows(), verify_meta=False)
    errors = dd.from_delayed([errors for _, errors in tasks], meta=_empty_errors(),
                             verify_meta=False)
    return Scenes(rows, errors, files)
