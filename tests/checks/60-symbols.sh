#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Compares the dynamic symbol tables of both shared libraries with their API, symbol for symbol:
# an export that is missing or one that is not in the lists below fails the check.
# VEK_BUILD_DIR names the build to inspect (default build/release, configured with the release
# preset when missing). The names are those nm -DC gives on 64-bit Linux with libstdc++
# (std::size_t is `unsigned long`); std::string is written short.
#
# Allow-lists, decided deliberately:
# - The module exports the marker function and the eight converters, nothing else.
# - The platform exports the non-inline members of its classes, its three free functions and
#   the vocabulary constants, which its headers declare; plus the type information and virtual
#   tables of its four polymorphic classes: a user's class derived from VEKVisPropertiesValues or
#   VEKLightXmlElementItf refers to them, and so do the inline constructors of the interface and
#   any dynamic_cast to VEKLightXmlElement or VEKLightXmlParsedElement.
# - Inline members (ToUtf8, GetOffset, the defaulted members of VEKUnicodeString ...) are
#   compiled into the user's code and hidden; standard library templates and inline functions
#   that the compiler instantiates inside a library (std::vector of elements, std::from_chars
#   helpers ...) are not API and are kept out by the version scripts in cmake/*.map.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${VEK_BUILD_DIR:-build/release}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake --preset release -B "$build" >/dev/null
fi
cmake --build "$build" --target VEKOrvoBaseServices VEKPlatform >/dev/null

# The defined dynamic symbols of `library`, demangled, one a line, sorted.
exported() {
  nm -DC --defined-only "$1" |
    sed -E 's/^[0-9a-f]+ [A-Za-z] //' |
    sed 's/std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >/std::string/g' |
    LC_ALL=C sort -u
}

status=0
# Compares the exports of `library` with the list on standard input.
check() {
  local library=$1 expected actual
  expected=$(LC_ALL=C sort -u)
  actual=$(exported "$library")
  if [ "$expected" != "$actual" ]; then
    echo "symbol check: $library exports differ from its API (< expected, > exported):" >&2
    diff <(echo "$expected") <(echo "$actual") >&2 || true
    status=1
  else
    echo "$(basename "$library"): $(echo "$actual" | wc -l) symbols, as listed"
  fi
}

check "$build/src/libVEKOrvoBaseServices.so" <<'EOF'
VALMORA_TEW2_INTERNAL_VEKOrvoBaseServices
VEKOrvoGeneratorServices::CreateOrvoGeneralAttributes(VEKVisPropertiesValues&, int, VEKUnicodeString const&, VEKLightXmlElement&)
VEKOrvoGeneratorServices::CreateOrvoLineAttributes(VEKVisPropertiesValues&, int, VEKUnicodeString const&, VEKLightXmlElement&)
VEKOrvoGeneratorServices::CreateOrvoPointAttributes(VEKVisPropertiesValues&, int, VEKUnicodeString const&, VEKLightXmlElement&)
VEKOrvoGeneratorServices::CreateOrvoSurfaceAttributes(VEKVisPropertiesValues&, int, VEKUnicodeString const&, VEKLightXmlElement&)
VEKOrvoTranslatorServices::TranslateOrvoGeneralAttributes(VEKLightXmlElementItf*, VEKVisPropertiesValues&)
VEKOrvoTranslatorServices::TranslateOrvoLineAttributes(VEKLightXmlElementItf*, VEKVisPropertiesValues&)
VEKOrvoTranslatorServices::TranslateOrvoPointAttributes(VEKLightXmlElementItf*, VEKVisPropertiesValues&)
VEKOrvoTranslatorServices::TranslateOrvoSurfaceAttributes(VEKLightXmlElementItf*, VEKVisPropertiesValues&)
EOF

check "$build/platform/libVEKPlatform.so" <<'EOF'
ALPHA_S
BLUE_S
COINCIDENT_S
COLOR_S
CONCENTRIC_S
CROSS_S
DASHED_S
DOTTED_S
DOT_DASHED_S
DOT_S
FALSE_S
FULLCIRCLE_S
GENERAL_ATTRIBUTES_TYPE_S
GREEN_S
JIS_AXIS_S
LINE_ATTRIBUTES_TYPE_S
LINE_TYPE_S
MATERIAL_ID_S
MATERIAL_S
PHANTOM_S
PLUS_S
RED_S
SELECTABLE_S
SMALLDOT_S
SMALL_DOTTED_S
SOLID_S
STAR_S
SURFACE_ATTRIBUTES_TYPE_S
SYMBOL_TYPE_S
THICKNESS_S
TRUE_S
VISIBLE_S
XSI_TYPE_S
VEKEmptyString()
VEKGetMMThickness(int, int)
VEKWriteXml(VEKLightXmlElement const&, std::string&, unsigned int)
VEKXmlStreamWriter::Append(VEKLightXmlElement const&)
VEKXmlStreamWriter::BeginRoot(VEKLightXmlElement const&)
VEKXmlStreamWriter::EndRoot()
VEKXmlStreamWriter::GetErrorMessage() const
VEKXmlStreamWriter::OpenFile(char const*, unsigned int)
VEKXmlStreamWriter::OpenStream(_IO_FILE*, unsigned int)
VEKXmlStreamWriter::OpenString(std::string&, unsigned int)
VEKXmlStreamWriter::VEKXmlStreamWriter()
VEKXmlStreamWriter::VEKXmlStreamWriter(VEKXmlStreamWriter&&)
VEKXmlStreamWriter::operator=(VEKXmlStreamWriter&&)
VEKXmlStreamWriter::~VEKXmlStreamWriter()
VEKLightXmlDocument::GetErrorMessage() const
VEKLightXmlDocument::GetErrorOffset() const
VEKLightXmlDocument::GetErrorPlace() const
VEKLightXmlDocument::GetRoot() const
VEKLightXmlDocument::Parse(VEKUnicodeString const&)
VEKLightXmlDocument::Parse(char const*, unsigned long)
VEKLightXmlDocument::VEKLightXmlDocument()
VEKLightXmlDocument::VEKLightXmlDocument(VEKLightXmlDocument&&)
VEKLightXmlDocument::operator=(VEKLightXmlDocument&&)
VEKLightXmlDocument::~VEKLightXmlDocument()
VEKLightXmlElement::AddChild(VEKLightXmlElement&)
VEKLightXmlElement::GetAttribute(VEKUnicodeString const&) const
VEKLightXmlElement::GetAttributeCount() const
VEKLightXmlElement::GetAttributeName(int) const
VEKLightXmlElement::GetAttributeValue(int) const
VEKLightXmlElement::GetChild(int) const
VEKLightXmlElement::GetChildCount() const
VEKLightXmlElement::GetFirstChildPosition() const
VEKLightXmlElement::GetNextChild(VEKChildPositionTag*&) const
VEKLightXmlElement::GetTagName() const
VEKLightXmlElement::SetAttribute(VEKUnicodeString const&, VEKUnicodeString const&)
VEKLightXmlElement::SetTagName(VEKUnicodeString const&)
VEKLightXmlElement::VEKLightXmlElement()
VEKLightXmlElement::VEKLightXmlElement(VEKLightXmlElement const&)
VEKLightXmlElement::VEKLightXmlElement(VEKLightXmlElement&&)
VEKLightXmlElement::operator=(VEKLightXmlElement const&)
VEKLightXmlElement::operator=(VEKLightXmlElement&&)
VEKLightXmlElement::~VEKLightXmlElement()
VEKLightXmlElementItf::~VEKLightXmlElementItf()
VEKLightXmlParsedElement::GetAttribute(VEKUnicodeString const&) const
VEKLightXmlParsedElement::GetAttributeCount() const
VEKLightXmlParsedElement::GetAttributeName(int) const
VEKLightXmlParsedElement::GetAttributeValue(int) const
VEKLightXmlParsedElement::GetFirstChildPosition() const
VEKLightXmlParsedElement::GetNextChild(VEKChildPositionTag*&) const
VEKLightXmlParsedElement::GetTagName() const
VEKOrvoLightGeneratorServices::CreateOrvoRGBAColor(int, int, int, int, VEKUnicodeString const&, VEKLightXmlElement&)
VEKOrvoLightGeneratorServices::CreateOrvoRGBColor(int, int, int, VEKUnicodeString const&, VEKLightXmlElement&)
VEKOrvoLightTranslatorServices::TranslateOrvoRGBAColor(VEKLightXmlElementItf*, int&, int&, int&, int&)
VEKOrvoLightTranslatorServices::TranslateOrvoRGBColor(VEKLightXmlElementItf*, int&, int&, int&)
VEKUnicodeString::BuildFromNum(double, char const*)
VEKUnicodeString::ConvertToNum(double*, char const*) const
VEKUnicodeString::GetLengthInChar() const
VEKUnicodeString::VEKUnicodeString(char const*)
VEKUnicodeString::VEKUnicodeString(char const*, unsigned long)
VEKXmlStreamReader::GetAncestor(unsigned long) const
VEKXmlStreamReader::GetAncestorCount() const
VEKXmlStreamReader::GetBytesRead() const
VEKXmlStreamReader::GetErrorMessage() const
VEKXmlStreamReader::GetErrorPlace() const
VEKXmlStreamReader::GetTotalBytes() const
VEKXmlStreamReader::HasSourceFailed() const
VEKXmlStreamReader::Next(VEKLightXmlParsedElement const*&)
VEKXmlStreamReader::OpenFile(char const*)
VEKXmlStreamReader::OpenStream(_IO_FILE*)
VEKXmlStreamReader::OpenText(char const*, unsigned long)
VEKXmlStreamReader::SetChunkSize(unsigned long)
VEKXmlStreamReader::SetDepth(unsigned long)
VEKXmlStreamReader::SetSelector(bool (*)(void*, VEKLightXmlParsedElement const&, unsigned long), void*)
VEKXmlStreamReader::VEKXmlStreamReader()
VEKXmlStreamReader::VEKXmlStreamReader(VEKXmlStreamReader&&)
VEKXmlStreamReader::operator=(VEKXmlStreamReader&&)
VEKXmlStreamReader::~VEKXmlStreamReader()
VEKVisPropertiesValues::GetColor(unsigned int&, unsigned int&, unsigned int&) const
VEKVisPropertiesValues::GetInheritance(VEKVisPropertyType, unsigned int&) const
VEKVisPropertiesValues::GetLineType(unsigned int&) const
VEKVisPropertiesValues::GetOpacity(unsigned int&) const
VEKVisPropertiesValues::GetPickAttr(VEKPickAttribut&) const
VEKVisPropertiesValues::GetShowAttr(VEKShowAttribut&) const
VEKVisPropertiesValues::GetSymbolType(VEKSymbolType&) const
VEKVisPropertiesValues::GetWidth(unsigned int&) const
VEKVisPropertiesValues::ResetColor()
VEKVisPropertiesValues::SetColor(unsigned int, unsigned int, unsigned int, int)
VEKVisPropertiesValues::SetInheritance(VEKVisPropertyType, unsigned int)
VEKVisPropertiesValues::SetLineType(unsigned int, int)
VEKVisPropertiesValues::SetOpacity(unsigned int, int)
VEKVisPropertiesValues::SetPickAttr(VEKPickAttribut)
VEKVisPropertiesValues::SetShowAttr(VEKShowAttribut)
VEKVisPropertiesValues::SetSymbol(unsigned int)
VEKVisPropertiesValues::SetWidth(unsigned int, int)
VEKVisPropertiesValues::VEKVisPropertiesValues()
VEKVisPropertiesValues::VEKVisPropertiesValues(VEKVisPropertiesValues const&)
VEKVisPropertiesValues::operator=(VEKVisPropertiesValues const&)
VEKVisPropertiesValues::~VEKVisPropertiesValues()
typeinfo for VEKLightXmlElement
typeinfo for VEKLightXmlElementItf
typeinfo for VEKLightXmlParsedElement
typeinfo for VEKVisPropertiesValues
typeinfo name for VEKLightXmlElement
typeinfo name for VEKLightXmlElementItf
typeinfo name for VEKLightXmlParsedElement
typeinfo name for VEKVisPropertiesValues
vtable for VEKLightXmlElement
vtable for VEKLightXmlElementItf
vtable for VEKLightXmlParsedElement
vtable for VEKVisPropertiesValues
EOF

exit "$status"
