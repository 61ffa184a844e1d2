// SPDX-License-Identifier: MIT
#include "VEKXmlStreamWriter.h"

#include "VEKXmlTextWriter.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// Buffered text goes out once it reaches this size, after the call that made it, so that a
// call that fails leaves nothing of itself in the output.
constexpr std::size_t FLUSH_SIZE_S = std::size_t{64} * 1024;

} // namespace

class VEKXmlStreamWriterImpl {
public:
  enum class State { Closed, Opened, RootBegun, Ended, Failed };

  VEKXmlStreamWriterImpl() = default;
  VEKXmlStreamWriterImpl(const VEKXmlStreamWriterImpl&) = delete;
  VEKXmlStreamWriterImpl& operator=(const VEKXmlStreamWriterImpl&) = delete;
  ~VEKXmlStreamWriterImpl() { Finish(); }

  // Finishes any earlier output and starts writing to `file` (closed at the end when
  // `ownsFile`) or to `text`.
  void Open(std::FILE* file, bool ownsFile, std::string* text, unsigned flags) {
    Finish();
    writer_ = VEKXmlTextWriter((flags & VEK_XML_WRITE_INDENT) != 0);
    file_ = file;
    ownsFile_ = ownsFile;
    text_ = text;
    flags_ = flags;
    state_ = State::Opened;
    message_ = VEKUnicodeString();
  }

  // Finishes any earlier output; every later call gives E_FAIL with `message`.
  void OpenFailed(const std::string& message) {
    Finish();
    state_ = State::Failed;
    message_ = message.c_str();
  }

  // Refuses a call when nothing is open.
  HRESULT NothingOpen() {
    state_ = State::Closed;
    message_ = "nothing is open";
    return E_INVALIDARG;
  }

  HRESULT BeginRoot(const VEKLightXmlElement& root) {
    if (state_ != State::Opened) {
      return OrderError("BeginRoot comes once, after the output is opened");
    }
    rootTag_ = root.GetTagName();
    const std::size_t mark = writer_.GetSize();
    try {
      if ((flags_ & VEK_XML_WRITE_DECLARATION) != 0) {
        writer_.PutDeclaration();
      }
      VEKXmlWriteStatus status = writer_.PutOpenStartTag(root);
      const int children = root.GetChildCount();
      if (status == VEKXmlWriteStatus::Written && children != 0) {
        writer_.EndStartTag(false);
        for (int i = 0; i < children && status == VEKXmlWriteStatus::Written; ++i) {
          status = writer_.PutTree(*root.GetChild(i), 1);
        }
      }
      if (status != VEKXmlWriteStatus::Written) {
        return Refuse(mark, status);
      }
      // Flushed before the state changes: a flush that throws leaves the call undone.
      const HRESULT flushed = FlushIfFull();
      startTagOpen_ = children == 0;
      state_ = state_ == State::Failed ? state_ : State::RootBegun;
      return flushed;
    } catch (...) {
      writer_.Truncate(mark);
      throw;
    }
  }

  HRESULT Append(const VEKLightXmlElement& element) {
    if (state_ != State::RootBegun) {
      return OrderError("Append comes between BeginRoot and EndRoot");
    }
    const std::size_t mark = writer_.GetSize();
    try {
      if (startTagOpen_) {
        writer_.EndStartTag(false);
      }
      const VEKXmlWriteStatus status = writer_.PutTree(element, 1);
      if (status != VEKXmlWriteStatus::Written) {
        return Refuse(mark, status);
      }
      const HRESULT flushed = FlushIfFull();
      startTagOpen_ = false;
      return flushed;
    } catch (...) {
      writer_.Truncate(mark);
      throw;
    }
  }

  HRESULT EndRoot() {
    if (state_ != State::RootBegun) {
      return OrderError("EndRoot comes once, after BeginRoot");
    }
    const std::size_t mark = writer_.GetSize();
    try {
      if (startTagOpen_) {
        writer_.EndStartTag(true);
      } else {
        writer_.PutEndTag(rootTag_);
      }
      const HRESULT flushed = Flush();
      if (FAILED(flushed)) {
        return flushed;
      }
    } catch (...) {
      writer_.Truncate(mark);
      throw;
    }
    state_ = State::Ended;
    if (file_ == nullptr) {
      return S_OK;
    }
    // A file's own buffer may still hold text: its errors show only now.
    const bool finished = ownsFile_ ? std::fclose(file_) == 0 : std::fflush(file_) == 0;
    const int error = errno;
    file_ = nullptr;
    return finished ? S_OK : Fail(error);
  }

  const VEKUnicodeString& GetErrorMessage() const { return message_; }

private:
  HRESULT OrderError(const char* message) {
    if (state_ == State::Failed) {
      return E_FAIL;
    }
    message_ = state_ == State::Closed ? "nothing is open" : message;
    return E_INVALIDARG;
  }

  // Takes back what the refused call wrote.
  HRESULT Refuse(std::size_t mark, VEKXmlWriteStatus status) {
    writer_.Truncate(mark);
    message_ = status == VEKXmlWriteStatus::BadName
                   ? "a tag or attribute name is not an XML name"
                   : "an attribute value is not UTF-8 text of XML characters";
    return E_INVALIDARG;
  }

  HRESULT Fail(int error) {
    state_ = State::Failed;
    message_ = (std::string("cannot write the output: ") + std::strerror(error)).c_str();
    Close();
    return E_FAIL;
  }

  HRESULT FlushIfFull() { return writer_.GetSize() >= FLUSH_SIZE_S ? Flush() : S_OK; }

  HRESULT Flush() {
    const std::size_t size = writer_.GetSize();
    if (size == 0) {
      return S_OK;
    }
    if (text_ != nullptr) {
      text_->append(writer_.GetData(), size);
    } else if (file_ == nullptr || std::fwrite(writer_.GetData(), 1, size, file_) != size) {
      return Fail(file_ == nullptr ? EBADF : errno);
    }
    writer_.Truncate(0);
    return S_OK;
  }

  // Flushes what is buffered, if it can, and closes a file the writer opened.
  void Finish() noexcept {
    if (state_ != State::Failed && state_ != State::Closed) {
      try {
        Flush();
      } catch (...) {
        // Out of memory for a string output: what is buffered is lost.
      }
    }
    Close();
    state_ = State::Closed;
  }

  void Close() noexcept {
    if (ownsFile_ && file_ != nullptr) {
      std::fclose(file_);
    }
    file_ = nullptr;
  }

  std::FILE* file_ = nullptr;
  bool ownsFile_ = false;
  std::string* text_ = nullptr;
  unsigned flags_ = 0;
  VEKXmlTextWriter writer_{false};
  State state_ = State::Closed;
  VEKUnicodeString rootTag_;
  bool startTagOpen_ = false; // the root's start tag awaits its `>` or `/>`
  VEKUnicodeString message_;
};

VEKXmlStreamWriter::VEKXmlStreamWriter() : impl_(std::make_unique<VEKXmlStreamWriterImpl>()) {}
VEKXmlStreamWriter::~VEKXmlStreamWriter() = default;
VEKXmlStreamWriter::VEKXmlStreamWriter(VEKXmlStreamWriter&& other) noexcept = default;
VEKXmlStreamWriter& VEKXmlStreamWriter::operator=(VEKXmlStreamWriter&& other) noexcept = default;

// A writer moved from has no state: opening it makes one.
HRESULT VEKXmlStreamWriter::OpenFile(const char* path, unsigned flags) {
  if (!impl_) {
    impl_ = std::make_unique<VEKXmlStreamWriterImpl>();
  }
  if (path == nullptr) {
    impl_->Open(nullptr, false, nullptr, flags);
    return impl_->NothingOpen();
  }
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    const int error = errno;
    impl_->OpenFailed(std::string("cannot create ") + path + ": " + std::strerror(error));
    return E_FAIL;
  }
  // The writer buffers the text itself.
  std::setvbuf(file, nullptr, _IONBF, 0);
  impl_->Open(file, true, nullptr, flags);
  return S_OK;
}

HRESULT VEKXmlStreamWriter::OpenStream(std::FILE* file, unsigned flags) {
  if (!impl_) {
    impl_ = std::make_unique<VEKXmlStreamWriterImpl>();
  }
  impl_->Open(file, false, nullptr, flags);
  return file == nullptr ? impl_->NothingOpen() : S_OK;
}

HRESULT VEKXmlStreamWriter::OpenString(std::string& text, unsigned flags) {
  if (!impl_) {
    impl_ = std::make_unique<VEKXmlStreamWriterImpl>();
  }
  impl_->Open(nullptr, false, &text, flags);
  return S_OK;
}

HRESULT VEKXmlStreamWriter::BeginRoot(const VEKLightXmlElement& root) {
  return impl_ ? impl_->BeginRoot(root) : E_INVALIDARG;
}

HRESULT VEKXmlStreamWriter::Append(const VEKLightXmlElement& element) {
  return impl_ ? impl_->Append(element) : E_INVALIDARG;
}

HRESULT VEKXmlStreamWriter::EndRoot() {
  return impl_ ? impl_->EndRoot() : E_INVALIDARG;
}

const VEKUnicodeString& VEKXmlStreamWriter::GetErrorMessage() const {
  return impl_ ? impl_->GetErrorMessage() : VEKEmptyString();
}
