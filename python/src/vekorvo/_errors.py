# SPDX-License-Identifier: MIT
"""The exceptions of vekorvo and the result codes they carry."""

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


class ParseError(Error, ValueError):
    """Text that is not one well-formed XML element tree.

    A ValueError as well as a vekorvo.Error, so that ``except ValueError`` catches bad input of
    every kind. ``message`` is the parser's reason; ``offset`` is the byte offset in the text as
    UTF-8, ``line`` and ``column`` (1-based, the column counting characters) the place it stopped
    at; each is None when not known.
    """

    def __init__(self, text: str, message: str, offset: "int | None" = None,
                 line: "int | None" = None, column: "int | None" = None) -> None:
        super().__init__(text, E_FAIL)
        self.message = message
        self.offset = offset
        self.line = line
        self.column = column
