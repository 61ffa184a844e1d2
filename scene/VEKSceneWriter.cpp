// SPDX-License-Identifier: MIT
#include "VEKSceneWriter.h"

#include "VEKOrvoLightServices.h"

#include <new>
#include <utility>

namespace {

const VEKUnicodeString SCENE_TAG_S("Scene");
const VEKUnicodeString XSI_DECLARATION_S("xmlns:xsi");
const VEKUnicodeString XSI_NAMESPACE_S("http://www.w3.org/2001/XMLSchema-instance");
const VEKUnicodeString NAME_S("name");
const VEKUnicodeString POINT_TAG_S(POINT_ATTRIBUTES_TAG_S);

// message_ holds the address of one of these strings, not a copy, so they must outlive each writer
// that may report them. Reporting a failure this way needs no allocation.
const VEKUnicodeString OUT_OF_MEMORY_S("out of memory");
const VEKUnicodeString NOT_IN_OBJECT_S("the objects' calls come between BeginObject and EndObject");
const VEKUnicodeString NOT_IN_SCENE_S("BeginObject comes between BeginScene and EndScene");
const VEKUnicodeString OBJECT_OPEN_S("an object is begun: EndObject must come first");
const VEKUnicodeString WRITER_FAILED_S("the attribute writer failed");

// Goes by the attribute's name alone: a root that already has it keeps its own value, whatever
// that is.
bool DeclaresXsi(const VEKLightXmlElement& root) {
  for (int i = 0; i < root.GetAttributeCount(); ++i) {
    if (root.GetAttributeName(i) == XSI_DECLARATION_S) {
      return true;
    }
  }
  return false;
}

const VEKUnicodeString& KindTag(VEKAttributeKind kind) {
  switch (kind) {
  case VEKAttributeKind::General:
    return GENERAL_ATTRIBUTES_TYPE_S;
  case VEKAttributeKind::Surface:
    return SURFACE_ATTRIBUTES_TYPE_S;
  case VEKAttributeKind::Line:
    return LINE_ATTRIBUTES_TYPE_S;
  case VEKAttributeKind::Point:
    // Point leaves the switch so that the final return also covers a value outside the
    // enumeration. The caller gets a reference, so the result must be a lasting object.
    break;
  }
  return POINT_TAG_S;
}

// Runs `step`, giving E_OUTOFMEMORY with its message when memory runs out: the calls that
// `step` makes undo themselves when they throw.
template <typename Step> HRESULT NoThrow(const VEKUnicodeString*& message, Step step) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
    // Only a pointer is set here, since building a message could itself run out of memory.
    message = &OUT_OF_MEMORY_S;
    return E_OUTOFMEMORY;
  }
}

} // namespace

VEKSceneWriter::VEKSceneWriter() = default;
VEKSceneWriter::~VEKSceneWriter() = default;

void VEKSceneWriter::Reset() noexcept {
  object_ = VEKLightXmlElement();
  message_ = nullptr;
  begun_ = false;
  inObject_ = false;
  failed_ = false;
}

HRESULT VEKSceneWriter::OpenFile(const char* path, unsigned flags) {
  // Reset must come before the open: a failed open sets failed_ through FromStream, and a later
  // Reset would wipe that out.
  Reset();
  return NoThrow(message_, [&] { return FromStream(writer_.OpenFile(path, flags)); });
}

HRESULT VEKSceneWriter::OpenStream(std::FILE* file, unsigned flags) {
  Reset();
  return NoThrow(message_, [&] { return FromStream(writer_.OpenStream(file, flags)); });
}

HRESULT VEKSceneWriter::OpenString(std::string& text, unsigned flags) {
  Reset();
  return NoThrow(message_, [&] { return FromStream(writer_.OpenString(text, flags)); });
}

HRESULT VEKSceneWriter::BeginScene() {
  return NoThrow(message_, [this] {
    VEKLightXmlElement root;
    root.SetTagName(SCENE_TAG_S);
    return BeginRoot(root);
  });
}

HRESULT VEKSceneWriter::BeginScene(const VEKLightXmlElement& root) {
  return NoThrow(message_, [&] { return BeginRoot(root); });
}

// The root is copied only when the declaration must be added to it.
HRESULT VEKSceneWriter::BeginRoot(const VEKLightXmlElement& root) {
  HRESULT result = S_OK;
  if (DeclaresXsi(root)) {
    result = FromStream(writer_.BeginRoot(root));
  } else {
    VEKLightXmlElement declared(root);
    declared.SetAttribute(XSI_DECLARATION_S, XSI_NAMESPACE_S);
    result = FromStream(writer_.BeginRoot(declared));
  }
  // A refused root leaves begun_ false, so BeginObject goes on being refused until a BeginScene
  // succeeds.
  if (SUCCEEDED(result)) {
    begun_ = true;
  }
  return result;
}

HRESULT VEKSceneWriter::BeginObject(const VEKUnicodeString& name, const VEKUnicodeString& tag) {
  // A write failure is tested before the order of calls, so it is what gets reported. FromStream
  // drops any message of this class's own, and GetErrorMessage then goes back to writer_'s.
  if (failed_) {
    return FromStream(E_FAIL);
  }
  if (!begun_) {
    return Refuse(E_INVALIDARG, NOT_IN_SCENE_S);
  }
  if (inObject_) {
    return Refuse(E_INVALIDARG, OBJECT_OPEN_S);
  }
  return NoThrow(message_, [&] {
    VEKLightXmlElement object;
    object.SetTagName(tag);
    object.SetAttribute(NAME_S, name);
    // The element is filled as a local first: if memory runs out in a setter, object_ and
    // inObject_ are still as they were.
    object_ = std::move(object);
    inObject_ = true;
    return S_OK;
  });
}

HRESULT VEKSceneWriter::SetObjectAttribute(const VEKUnicodeString& name,
                                           const VEKUnicodeString& value) {
  const HRESULT checked = CheckInObject();
  if (FAILED(checked)) {
    return checked;
  }
  return NoThrow(message_, [&] { return object_.SetAttribute(name, value); });
}

HRESULT VEKSceneWriter::AddAttributes(VEKAttributeKind kind, VEKVisPropertiesValues& record,
                                      const VEKUnicodeString& tag) {
  const HRESULT checked = CheckInObject();
  if (FAILED(checked)) {
    return checked;
  }
  return NoThrow(message_, [&] {
    VEKLightXmlElement element;
    const HRESULT result = VEKWriteAttributes(kind, record, tag, element);
    if (FAILED(result)) {
      // Uses Refuse, not FromStream: an E_FAIL from the attribute writer concerns this record
      // alone, so failed_ stays false and the scene can go on. The element is still a local, so
      // the object gains nothing.
      return Refuse(result, result == E_OUTOFMEMORY ? OUT_OF_MEMORY_S : WRITER_FAILED_S);
    }
    // A writer with nothing to write leaves the element untouched, without even its tag name.
    if (element.GetTagName().GetSizeInBytes() != 0) {
      object_.AddChild(element);
    }
    return result;
  });
}

HRESULT VEKSceneWriter::AddAttributes(VEKAttributeKind kind, VEKVisPropertiesValues& record) {
  return AddAttributes(kind, record, KindTag(kind));
}

HRESULT VEKSceneWriter::AddChild(const VEKLightXmlElement& child) {
  const HRESULT checked = CheckInObject();
  if (FAILED(checked)) {
    return checked;
  }
  // AddChild takes a non-const element; it only copies it.
  return NoThrow(message_,
                 [&] { return object_.AddChild(const_cast<VEKLightXmlElement&>(child)); });
}

HRESULT VEKSceneWriter::EndObject() {
  const HRESULT checked = CheckInObject();
  if (FAILED(checked)) {
    return checked;
  }
  const HRESULT result = NoThrow(message_, [this] { return FromStream(writer_.Append(object_)); });
  // Out of memory, nothing was written and the object stays begun, so that the call may be made
  // again.
  if (result != E_OUTOFMEMORY) {
    // Reached on success and on refusal alike. After E_INVALIDARG for a bad name, for example, the
    // object is gone and the next BeginObject is accepted.
    object_ = VEKLightXmlElement();
    inObject_ = false;
  }
  return result;
}

HRESULT VEKSceneWriter::Append(const VEKLightXmlElement& element) {
  // Once failed_ is set the order check is skipped, so the caller gets writer_'s result instead of
  // a complaint about the open object.
  if (inObject_ && !failed_) {
    return Refuse(E_INVALIDARG, OBJECT_OPEN_S);
  }
  return NoThrow(message_, [&] { return FromStream(writer_.Append(element)); });
}

HRESULT VEKSceneWriter::EndScene() {
  if (inObject_ && !failed_) {
    return Refuse(E_INVALIDARG, OBJECT_OPEN_S);
  }
  const HRESULT result = NoThrow(message_, [this] { return FromStream(writer_.EndRoot()); });
  // After a failure begun_ stays true, so objects are not refused as outside the scene and
  // EndScene can be called again.
  if (SUCCEEDED(result)) {
    begun_ = false;
  }
  return result;
}

const VEKUnicodeString& VEKSceneWriter::GetErrorMessage() const {
  return message_ != nullptr ? *message_ : writer_.GetErrorMessage();
}

// Every result of writer_ passes through here. A failure clears message_, which makes
// GetErrorMessage use writer_'s text. Only E_FAIL sets failed_, which then holds until Reset;
// E_INVALIDARG and E_OUTOFMEMORY leave the writer usable.
HRESULT VEKSceneWriter::FromStream(HRESULT result) {
  if (FAILED(result)) {
    message_ = nullptr;
    failed_ = failed_ || result == E_FAIL;
  }
  return result;
}

HRESULT VEKSceneWriter::Refuse(HRESULT result, const VEKUnicodeString& message) {
  // Keeps the address, so `message` must be one of the constants above, never a temporary. failed_
  // is not touched: a refused call does not end the scene.
  message_ = &message;
  return result;
}

HRESULT VEKSceneWriter::CheckInObject() {
  if (failed_) {
    return FromStream(E_FAIL);
  }
  // begun_ needs no test here: BeginObject sets inObject_ only while begun_ is true, and EndScene
  // refuses while an object is open unless failed_ is set, which is caught above.
  return inObject_ ? S_OK : Refuse(E_INVALIDARG, NOT_IN_OBJECT_S);
}
