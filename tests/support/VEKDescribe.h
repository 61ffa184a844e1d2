// SPDX-License-Identifier: MIT
// Elements as text, for comparing trees and for failure messages: one line for a written or a
// parsed element with its descendants, and for parsed elements a form with places, one element
// a line.
#ifndef VEK_DESCRIBE_H
#define VEK_DESCRIBE_H

#include "VEKLightXmlDocument.h"
#include "VEKLightXmlElement.h"

#include <string>

// Tag name, attributes in order, children in braces, e.g. `Line xsi:type=LineAttributes
// {Color red=1 green=2 blue=3}`. A child handed out after the last one shows as
// ` {past the end}`, so that a comparison of texts catches it. Deep trees take no stack.
std::string VEKDescribe(const VEKLightXmlElement& element);
std::string VEKDescribe(const VEKLightXmlParsedElement& element);

// One line for a parsed element without its children: place, name and attributes, e.g.
// `12@2:3 <Line a="1">`.
std::string VEKDescribeHead(const VEKLightXmlParsedElement& element);

// The element's subtree, one head a line, indented by depth; deep trees take no stack.
std::string VEKDescribeSubtree(const VEKLightXmlParsedElement& root);

#endif
