// SPDX-License-Identifier: MIT
// Element trees to XML text in one call. VEKLightXmlDocument.h includes this header, so that its
// users have VEKWriteXml as before.
#ifndef VEK_XML_WRITER_H
#define VEK_XML_WRITER_H

#include "VEKLightXmlElement.h"
#include "VEKPlatformExport.h"
#include "VEKResult.h"

#include <string>

// Options of VEKWriteXml.
enum VEKXmlWriteFlags : unsigned {
  VEK_XML_WRITE_DEFAULT = 0,     // one line, no declaration
  VEK_XML_WRITE_INDENT = 1,      // one element a line, indented by two blanks
  VEK_XML_WRITE_DECLARATION = 2, // starts with <?xml version="1.0" encoding="UTF-8"?>
};

// Writes `root` and its descendants as UTF-8 XML text into `text`, escaping attribute values as
// XML requires, so that the text parses back to the same tree. Gives E_INVALIDARG, leaving
// `text` as it was, when a tag or attribute name is not an XML name or a value is not valid
// UTF-8 of XML characters; allocation failure throws std::bad_alloc.
VEKPLATFORM_API HRESULT VEKWriteXml(const VEKLightXmlElement& root, std::string& text,
                                    unsigned flags = VEK_XML_WRITE_DEFAULT);

#endif
