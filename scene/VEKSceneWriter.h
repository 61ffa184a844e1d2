// SPDX-License-Identifier: MIT
// Scene writing: a scene written as a stream, its root, then its objects one at a time with
// their attribute elements made from records, so that memory stays bounded by the largest
// object whatever the scene's size.
#ifndef VEK_SCENE_WRITER_H
#define VEK_SCENE_WRITER_H

#include "VEKLightXmlElement.h"
#include "VEKResult.h"
#include "VEKSceneExport.h"
#include "VEKSceneKind.h"
#include "VEKUnicodeString.h"
#include "VEKVisPropertiesValues.h"
#include "VEKXmlStreamWriter.h"

#include <cstdio>
#include <string>

// Writes one scene: an Open call, BeginScene, any number of objects (BeginObject, what they
// hold, EndObject) and Append calls, EndScene. The root declares the xsi prefix that the type
// attributes of the attribute elements use, unless the caller's root declares it already.
//
// Every call gives S_OK (AddAttributes also S_FALSE); E_INVALIDARG, nothing written by that
// call, for a call out of order, or at EndObject, Append and BeginScene for a name that is not
// an XML name or a value that is not UTF-8 text of XML characters; E_FAIL when the output cannot
// be written, after which every call gives E_FAIL; E_OUTOFMEMORY when memory runs out, the call
// undone. Nothing throws. GetErrorMessage says why a call failed.
class VEKSCENE_API VEKSceneWriter {
public:
  VEKSceneWriter();
  // Flushes what is written; a scene not ended is left unclosed (the text is not well-formed).
  ~VEKSceneWriter();
  VEKSceneWriter(const VEKSceneWriter&) = delete;
  VEKSceneWriter& operator=(const VEKSceneWriter&) = delete;

  // Creates or truncates the file at `path`; E_FAIL, with the reason, when it cannot be created.
  HRESULT OpenFile(const char* path, unsigned flags = VEK_XML_WRITE_DEFAULT);
  // Writes to `file`, which stays open and the caller's.
  HRESULT OpenStream(std::FILE* file, unsigned flags = VEK_XML_WRITE_DEFAULT);
  // Appends to `text`, which must outlive the writer's use of it.
  HRESULT OpenString(std::string& text, unsigned flags = VEK_XML_WRITE_DEFAULT);

  // Writes the start tag of the root, a Scene element, the xsi prefix declared on it.
  HRESULT BeginScene();
  // Writes `root`'s start tag, the xsi declaration added unless it has one, and its children.
  HRESULT BeginScene(const VEKLightXmlElement& root);

  // Starts an object: an element `tag` whose name attribute is `name`, written at EndObject.
  HRESULT BeginObject(const VEKUnicodeString& name, const VEKUnicodeString& tag = "Object");
  // Sets another attribute of the object begun.
  HRESULT SetObjectAttribute(const VEKUnicodeString& name, const VEKUnicodeString& value);
  // Adds `kind`'s element written from `record`, tagged `tag`: the writer's result (S_FALSE: none).
  HRESULT AddAttributes(VEKAttributeKind kind, VEKVisPropertiesValues& record,
                        const VEKUnicodeString& tag);
  // The same, tagged with the kind's own name (GeneralAttributes ... PointAttributes).
  HRESULT AddAttributes(VEKAttributeKind kind, VEKVisPropertiesValues& record);
  // Adds a copy of `child` and its subtree to the object.
  HRESULT AddChild(const VEKLightXmlElement& child);
  // Writes the object; refused, it is dropped (out of memory, it stays begun for another try).
  HRESULT EndObject();

  // Writes `element` and its subtree inside the root, outside any object.
  HRESULT Append(const VEKLightXmlElement& element);
  // Writes the root's end tag and flushes everything; a file the writer opened is closed.
  HRESULT EndScene();

  // Why the last failure happened; empty before any.
  const VEKUnicodeString& GetErrorMessage() const;

private:
  // Takes a stream writer's result: its message is the one given; after E_FAIL every call fails.
  VEKSCENE_LOCAL HRESULT FromStream(HRESULT result);
  // Fails with one of the writer's own messages.
  VEKSCENE_LOCAL HRESULT Refuse(HRESULT result, const VEKUnicodeString& message);
  // E_FAIL after a write failure, E_INVALIDARG unless an object is begun; S_OK otherwise.
  VEKSCENE_LOCAL HRESULT CheckInObject();
  // BeginScene, with the allocation failures left to the caller.
  VEKSCENE_LOCAL HRESULT BeginRoot(const VEKLightXmlElement& root);
  // Forgets the scene, the object and any failure, for a new Open call.
  VEKSCENE_LOCAL void Reset() noexcept;

  VEKXmlStreamWriter writer_;
  VEKLightXmlElement object_;                 // the object begun, until EndObject
  const VEKUnicodeString* message_ = nullptr; // a message of this writer's, or null
  bool begun_ = false;                        // between BeginScene and EndScene
  bool inObject_ = false;                     // between BeginObject and EndObject
  bool failed_ = false;                       // the output cannot be written
};

#endif
