// SPDX-License-Identifier: MIT
// Encoding detection and transcoding: the bytes of a source become UTF-8 text. UTF-8 passes as
// it is (the tokenizer checks it); UTF-16 (either byte order), ISO-8859-1 and US-ASCII are
// transcoded. A null character stops the text at once.
#ifndef VEK_XML_DECODER_H
#define VEK_XML_DECODER_H

#include "VEKXmlSource.h"
#include "VEKXmlTypes.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class VEKXmlDecoder {
public:
  // Starts on `source`, reading `chunk` bytes at a time.
  void Reset(VEKXmlSource* source, std::size_t chunk);

  // Writes decoded UTF-8 into [out, out + room), room at least 4 bytes; gives the number of
  // bytes written, 0 only at the end of the text or at a failure (GetFailure). A text that
  // begins with an XML declaration and is not known to be UTF-16 or to carry a byte order mark
  // is held after the declaration's '>' until Declare names its encoding (read as UTF-8 when
  // Declare is not called first).
  std::size_t Decode(char* out, std::size_t room);

  // The encoding the XML declaration names (empty: none, or no declaration). False, with the
  // reason in `why`, for an encoding that is not supported or does not fit the text.
  bool Declare(std::string_view name, std::string& why);

  // True when the text is transcoded (UTF-16, ISO-8859-1) rather than passed on as it is.
  bool IsTranscoded() const {
    return mode_ == Mode::UTF16LE || mode_ == Mode::UTF16BE || mode_ == Mode::LATIN1;
  }
  // True when the declaration's '>' has been given and Declare has not come yet.
  bool IsHeld() const { return mode_ == Mode::HELD_DONE; }
  // Reads on as UTF-8 when held (no complete declaration came to name the encoding).
  void Release();
  // Reads `chunk` bytes at a time from now on.
  void SetChunk(std::size_t chunk);

  // Why the text stopped early; empty when it has not.
  const std::string& GetFailure() const { return failure_; }
  // Its kind: CHARACTER for a null character, ENCODING for bytes the encoding does not allow.
  VEKXmlError GetFailureCode() const { return failureCode_; }

private:
  // Bytes read first, to tell the encoding, and at a time while a declaration is held.
  static constexpr std::size_t DETECT_BYTES_S = 64;

  enum class Mode { DETECT, UTF8, HELD, HELD_DONE, UTF16LE, UTF16BE, LATIN1, ASCII };

  bool Fill();
  std::size_t DecodeUtf16(char* out, std::size_t room);
  std::size_t DecodeByteWise(char* out, std::size_t room);
  std::size_t Stop(std::size_t written, const char* why, VEKXmlError code = VEKXmlError::ENCODING);

  VEKXmlSource* source_ = nullptr;
  std::size_t chunk_ = 0;
  Mode mode_ = Mode::DETECT;
  bool bom_ = false;
  std::unique_ptr<char[]> raw_; // bytes read and not yet decoded: [rawBegin_, rawEnd_)
  std::size_t rawSize_ = 0;
  std::size_t rawBegin_ = 0;
  std::size_t rawEnd_ = 0;
  bool ended_ = false;
  std::string failure_;
  VEKXmlError failureCode_ = VEKXmlError::NONE;
};

#endif
