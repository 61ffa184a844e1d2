// SPDX-License-Identifier: MIT
#include "VEKPySceneSource.h"

#include <string>

VEKPySceneInput::~VEKPySceneInput() {
  try {
    // A destructor is noexcept, so a Python error that left it would end the process.
    Close();
  } catch (py::error_already_set& error) {
    error.discard_as_unraisable("closing a scene's file");
  }
}

void VEKPySceneInput::Close() {
  // The stream goes first because it may read from `opened`, which must still be open until then.
  stream.reset();
  if (opened) {
    // `opened` is emptied before close() runs, so if that raises, the destructor's Close finds
    // nothing to close a second time.
    const py::object file = std::move(opened);
    opened = py::object();
    file.attr("close")();
  }
}

void VEKPyOpenScene(const py::object& source, VEKSceneReader& reader, VEKPySceneInput& input) {
  VEKSceneStatus status = VEKSceneStatus::Loaded;
  if (VEKPyIsPath(source)) {
    const std::string path = VEKPyPathOf(source);
    if (VEKPyProbeForReading(path, source)) {
      // Kept in `input`, not in a local, so that the file stays open for the reading after this
      // returns and Close can find it.
      input.opened = py::module_::import("gzip").attr("open")(source, "rb");
      input.stream = std::make_unique<VEKPyStream>(input.opened, false);
      status = reader.OpenStream(input.stream->Get(), path);
    } else {
      // "-" is a file's name here, not standard input as the tool takes it.
      const std::string file = path == "-" ? "./-" : path;
      py::gil_scoped_release release;
      status = reader.Open(file);
    }
  } else {
    input.stream = std::make_unique<VEKPyStream>(source, false);
    // str() because a name need not be text: a file opened on descriptor 3 has the int 3 as its
    // name, giving "3".
    const std::string name = py::hasattr(source, "name")
                                 ? py::str(source.attr("name")).cast<std::string>()
                                 : std::string("<file>");
    status = reader.OpenStream(input.stream->Get(), name);
  }
  // Checked before the status, so that the file object's own exception wins over the reader's
  // message.
  if (input.stream) {
    input.stream->RaiseIfFailed();
  }
  if (status != VEKSceneStatus::Loaded) {
    VEKPyRaiseOSError(reader.Message());
  }
}

void VEKPyRaiseIfSceneFailed(const VEKSceneReader& reader, VEKPySceneInput& input) {
  if (input.stream) {
    input.stream->RaiseIfFailed();
  }
  switch (reader.Status()) {
  case VEKSceneStatus::Loaded:
    return;
  case VEKSceneStatus::Unreadable:
    VEKPyRaiseOSError(reader.Message());
  case VEKSceneStatus::NotXml:
    break;
  }
  const VEKXmlPlace& place = reader.ErrorPlace();
  VEKPyRaiseParseError(reader.Message(), reader.ErrorReason(), py::int_(place.offset),
                       py::int_(place.line), py::int_(place.column), reader.ErrorCode());
}
