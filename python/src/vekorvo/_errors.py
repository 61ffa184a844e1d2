# SPDX-License-Identifier: MIT
"""The exceptions of vekorvo and the result codes they carry.

Every failure the module raises is an Error and, beside it, the built-in exception that a Python
caller expects: ArgumentError is a ValueError, FileError an OSError (FileNotFoundError and the
others by their errno), and so on. Each pickles, so that a failure in a worker process comes back
as itself.
"""

import builtins
import os
from typing import Any, Optional, Tuple, Union

S_OK = 0x00000000
S_FALSE = 0x00000001
E_NOTIMPL = 0x80004001
E_FAIL = 0x80004005
E_OUTOFMEMORY = 0x8007000E
E_INVALIDARG = 0x80070057


class Error(Exception):
    """A failure reported by the library.

    ``code`` is the result code as an unsigned 32-bit number (``E_FAIL`` is 0x80004005).
    """

    def __init__(self, message: str, code: int = E_FAIL) -> None:
        super().__init__(message)
        self.code = code

    def __reduce__(self) -> Union[str, Tuple[Any, ...]]:
        return (type(self), (str(self), self.code), self.__dict__)


class ArgumentError(Error, ValueError):
    """An argument the library refuses (E_INVALIDARG): a value out of range, a name XML cannot
    carry, a call out of order."""

    def __init__(self, message: str, code: int = E_INVALIDARG) -> None:
        super().__init__(message, code)


class ArgumentTypeError(Error, TypeError):
    """An argument of a type the call does not take."""

    def __init__(self, message: str, code: int = E_INVALIDARG) -> None:
        super().__init__(message, code)


class OutOfMemoryError(Error, MemoryError):
    """The library ran out of memory (E_OUTOFMEMORY); nothing of the call was kept."""

    def __init__(self, message: str, code: int = E_OUTOFMEMORY) -> None:
        super().__init__(message, code)


class UnsupportedError(Error, NotImplementedError):
    """What the library does not convert (E_NOTIMPL), such as a material child."""

    def __init__(self, message: str, code: int = E_NOTIMPL) -> None:
        super().__init__(message, code)


class ParseError(Error, ValueError):
    """Text that is not one well-formed XML element tree.

    A ValueError as well as a vekorvo.Error, so that ``except ValueError`` catches bad input of
    every kind. ``message`` is the parser's reason; ``offset`` is the byte offset in the text as
    UTF-8, ``line`` and ``column`` (1-based, the column counting characters) the place it stopped
    at; each is None when not known. ``reason_code`` names the kind of fault ("tag-mismatch",
    "undeclared-entity", "truncated", "encoding" ...), for a program to tell them apart; ``code``
    is E_FAIL, as for every refusal.
    """

    def __init__(self, text: str, message: str, offset: Optional[int] = None,
                 line: Optional[int] = None, column: Optional[int] = None,
                 reason_code: Optional[str] = None) -> None:
        super().__init__(text, E_FAIL)
        self.message = message
        self.offset = offset
        self.line = line
        self.column = column
        self.reason_code = reason_code

    def __reduce__(self) -> Union[str, Tuple[Any, ...]]:
        return (type(self), (str(self), self.message, self.offset, self.line, self.column,
                             self.reason_code), self.__dict__)


class FileError(Error, OSError):
    """A file that cannot be opened, read or written: an OSError with ``errno``, ``strerror``
    and ``filename`` where they are known. A file that cannot be opened raises the subclass that
    open() would (FileNotFoundError, PermissionError ...), each a FileError too."""

    def __init__(self, *args: object) -> None:
        OSError.__init__(self, *args)
        self.code = E_FAIL

    def __reduce__(self) -> Union[str, Tuple[Any, ...]]:
        # OSError's own, which carries the filename that args leave out.
        return OSError.__reduce__(self)


# The OSError subclasses that open() raises, each also a FileError. Named as the built-ins, and
# not exported by vekorvo, so that they shadow nothing of the caller's.
class FileNotFoundError(FileError, builtins.FileNotFoundError):
    """The file does not exist."""


class PermissionError(FileError, builtins.PermissionError):
    """The file may not be opened so."""


class IsADirectoryError(FileError, builtins.IsADirectoryError):
    """The path names a folder."""


class NotADirectoryError(FileError, builtins.NotADirectoryError):
    """A part of the path is not a folder."""


class FileExistsError(FileError, builtins.FileExistsError):
    """The file exists."""


_BY_BUILTIN = {
    builtins.FileNotFoundError: FileNotFoundError,
    builtins.PermissionError: PermissionError,
    builtins.IsADirectoryError: IsADirectoryError,
    builtins.NotADirectoryError: NotADirectoryError,
    builtins.FileExistsError: FileExistsError,
}


def _file_error(number: int, filename: object) -> FileError:
    """The FileError of errno `number` for `filename`, of the subclass open() would raise."""
    builtin = type(OSError(number, ""))
    return _BY_BUILTIN.get(builtin, FileError)(number, os.strerror(number), filename)
