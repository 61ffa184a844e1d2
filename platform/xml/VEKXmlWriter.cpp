// SPDX-License-Identifier: MIT
#include "VEKXmlWriter.h"

#include "VEKXmlTextWriter.h"

// Serialises an element tree in memory and sets `text` only on success: a refused tree gives
// E_INVALIDARG and leaves the caller's string alone.
HRESULT VEKWriteXml(const VEKLightXmlElement& root, std::string& text, unsigned flags) {
  VEKXmlTextWriter writer((flags & VEK_XML_WRITE_INDENT) != 0);
  if ((flags & VEK_XML_WRITE_DECLARATION) != 0) {
    writer.PutDeclaration();
  }
  if (writer.PutTree(root, 0) != VEKXmlWriteStatus::Written) {
    return E_INVALIDARG;
  }
  text = writer.Take();
  return S_OK;
}
