// SPDX-License-Identifier: MIT
// edit_scene: a scene copied with the records a Python function changes written anew, through
// the scene library's editor, into a file that takes the destination's place only when whole.
#include "VEKPyBindings.h"
#include "VEKPyStream.h"
#include "VEKSceneEditor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A file beside `target`, removed unless Commit renames it over `target`.
class TemporaryFile {
public:
  // Tries names such as `scene.xml.edit-4242-0`, then `-1`, and so on up to 100 attempts, moving
  // on when the name is taken. Keeping the file in the target's own directory lets Commit use
  // rename, which does not work across file systems.
  TemporaryFile(const std::string& target, mode_t mode) : target_(target) {
    for (unsigned attempt = 0; attempt < 100 && file_ == nullptr; ++attempt) {
      path_ = target + ".edit-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
      // O_EXCL makes open fail on an existing name, a symbolic link included, so no other file is
      // opened or truncated. The file starts out readable and writable by its owner alone.
      const int descriptor = open(
          path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
      if (descriptor < 0) {
        if (errno == EEXIST) {
          continue;
        }
        break;
      }
      // Sets the mode explicitly because the mode given to open is cut down by the process's
      // umask. This happens before any content is written.
      fchmod(descriptor, mode);
      file_ = fdopen(descriptor, "wb");
      if (file_ == nullptr) {
        close(descriptor);
        break;
      }
    }
    if (file_ == nullptr) {
      const std::string why = std::strerror(errno);
      path_.clear();
      VEKPyRaiseOSError(target + ": cannot create a file beside it: " + why);
    }
  }
  // Covers the paths that leave without a successful Commit. After a Commit that failed, file_ is
  // already null but path_ is still set, so the file is unlinked without being closed twice.
  ~TemporaryFile() {
    if (file_ != nullptr) {
      std::fclose(file_);
    }
    if (!path_.empty()) {
      unlink(path_.c_str());
    }
  }
  // A copy would close the same stream and unlink the same path a second time.
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // The stream stays owned by this object; callers write to it but must not close it. It is null
  // once Commit has run.
  std::FILE* Get() const { return file_; }

  // Writes the file to the disk and renames it over the target; raises OSError if it cannot.
  void Commit() {
    // fflush moves the C library's buffer to the kernel and fsync moves it on to the disk. Both
    // come before the rename, so the target's name is not given to a file whose data is still
    // unwritten.
    const bool written = std::fflush(file_) == 0 && fsync(fileno(file_)) == 0;
    // Kept now because the fclose below may overwrite errno. If writing failed, this value is
    // reported; if closing alone failed, the later errno is.
    const int error = errno;
    const bool closed = std::fclose(file_) == 0;
    // Cleared before the checks below can throw, so the destructor does not close the stream
    // again.
    file_ = nullptr;
    if (!written || !closed) {
      VEKPyRaiseOSError(target_ + ": cannot write: " + std::strerror(written ? errno : error));
    }
    if (std::rename(path_.c_str(), target_.c_str()) != 0) {
      VEKPyRaiseOSError(target_ + ": cannot replace: " + std::strerror(errno));
    }
    // An empty path tells the destructor there is nothing to unlink, as the file now bears the
    // target's name.
    path_.clear();
  }

private:
  // Kept for the rename and for the text of errors.
  std::string target_;
  // Name of the temporary file, empty when there is none to remove.
  std::string path_;
  std::FILE* file_ = nullptr;
};

// Checks both paths, opens a TemporaryFile beside the destination, lets the editor write into it
// and commits at the end. An exception before Commit unwinds `output`, which removes the temporary
// file and leaves the destination as it was.
std::uint64_t EditScene(const py::object& source, const py::object& destination,
                        const py::object& function) {
  if (!VEKPyIsPath(source) || !VEKPyIsPath(destination)) {
    throw py::type_error("edit_scene takes paths (str or os.PathLike)");
  }
  // "-" is a file's name here, not standard input as the tool takes it.
  const std::string from = VEKPyPathOf(source) == "-" ? "./-" : VEKPyPathOf(source);
  const std::string to = VEKPyPathOf(destination);
  // Done before the temporary file is created, so an error raised here leaves nothing beside the
  // destination.
  VEKPyProbeForReading(from, source);
  // The new file gets the destination's permission bits, or the source's for a new one.
  struct stat status {};
  // Owner read and write, used when neither path can be examined by stat.
  mode_t mode = S_IRUSR | S_IWUSR;
  if (stat(to.c_str(), &status) == 0 || stat(from.c_str(), &status) == 0) {
    mode = status.st_mode & 07777;
  }
  TemporaryFile output(to, mode);
  const py::object recordType = py::module_::import("vekorvo._vekorvo").attr("Record");
  const auto callback = [&](const VEKSceneElement& element, const VEKReadout& readout,
                            VEKVisPropertiesValues& record) {
    const py::object item = VEKPySceneItem(element, readout);
    // Python gets its own copy, so a Record the function keeps after the call does not refer to
    // the editor's storage. Changes made to the copy come back through the cast at the end of the
    // callback.
    py::object given = py::cast(record, py::return_value_policy::copy);
    const py::object returned = function(item, given);
    if (!returned.is_none()) {
      if (!py::isinstance(returned, recordType)) {
        throw py::type_error("the edit function returns a vekorvo.Record or None");
      }
      given = returned;
    }
    record = given.cast<VEKVisPropertiesValues>();
  };
  VEKSceneEditor editor;
  // The GIL stays held during the edit because the callback calls into Python.
  const VEKSceneEditOutcome outcome = editor.EditFile(from, output.Get(), callback);
  // Leaving this switch means the status was Done: the raising helpers throw, so those cases need
  // no break.
  switch (outcome.status) {
  case VEKSceneEditStatus::Done:
    break;
  case VEKSceneEditStatus::Unreadable:
  case VEKSceneEditStatus::Unwritable:
    VEKPyRaiseOSError(outcome.message);
  case VEKSceneEditStatus::NotXml:
    VEKPyRaiseParseError(outcome.message, outcome.message, py::int_(outcome.place.offset),
                         py::int_(outcome.place.line), py::int_(outcome.place.column),
                         outcome.error);
  case VEKSceneEditStatus::NotEditable:
    VEKPyRaise(E_FAIL, "edit_scene", outcome.message);
  }
  output.Commit();
  return outcome.changed;
}

} // namespace

void VEKPyBindEdit(py::module_& module) {
  module.def("edit_scene", &EditScene, py::arg("src"), py::arg("dst"), py::arg("fn"),
             R"(edit_scene(src, dst, fn)
--

Copies the scene at `src` to `dst` with the records `fn` changes written anew.

`fn(item, record)` is called for each attribute element with its SceneItem (as read_scene
gives it) and a Record of what its reader read; it changes `record` or returns a new Record
(None keeps `record`). An element whose record changed is written anew in its place; every
other byte is copied as it is. Returns the number of elements written anew. `dst` is written
through a file beside it that takes its place only when all went well. A file that cannot be
opened raises FileNotFoundError and the like, one that cannot be read or written FileError, text that is not well-formed ParseError, and an element that
had to change and cannot be rewritten in place (from an entity, holding an entity reference,
inside another attribute element, or in a scene not in UTF-8) vekorvo.Error.)");
}
