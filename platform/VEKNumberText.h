// SPDX-License-Identifier: MIT
// Locale-independent number formatting and parsing behind the checked printf/scanf formats.
// Internal to the platform library: not installed, not exported.
#ifndef VEK_NUMBER_TEXT_H
#define VEK_NUMBER_TEXT_H

#include <cstddef>

// One printf floating conversion, as `%[flags][width][.precision][l]conversion`.
struct VEKPrintfFloatSpec {
  bool leftAlign = false; // '-'
  bool plusSign = false;  // '+'
  bool spaceSign = false; // ' '
  bool alternate = false; // '#'
  bool zeroPad = false;   // '0'
  int width = 0;
  int precision = -1; // -1: none given
  char conversion = 'g';
};

// Largest width or precision a format may give.
constexpr int VEK_MAX_FORMAT_FIELD = 4096;
// A buffer of this size holds any text that VEKFormatFloat produces.
constexpr std::size_t VEK_MAX_FORMATTED_SIZE = 2 * VEK_MAX_FORMAT_FIELD + 512;

// Parses `format` as exactly one printf floating conversion; false for anything else.
bool VEKParsePrintfFloatFormat(const char* format, VEKPrintfFloatSpec& form);

// Formats `value` as printf would in the "C" locale into `buffer` (VEK_MAX_FORMATTED_SIZE bytes,
// not null-terminated); returns the number of bytes written.
std::size_t VEKFormatFloat(double value, const VEKPrintfFloatSpec& form, char* buffer);

// A buffer of this size holds any text that VEKFormatFloatFast produces.
constexpr std::size_t VEK_FAST_FORMATTED_SIZE = 32;

// Formats `value` as VEKFormatFloat does, into `buffer` (VEK_FAST_FORMATTED_SIZE bytes, not
// null-terminated), for the common case only: conversion g, no flags, no width, a precision of
// at most 15 and a value whose digits a double product decides; returns the number of bytes
// written, or 0 (nothing decided) for any other case, which VEKFormatFloat then takes.
std::size_t VEKFormatFloatFast(double value, const VEKPrintfFloatSpec& form, char* buffer);

// Parses `format` as exactly one scanf floating conversion; gives its field width (0: none).
bool VEKParseScanfFloatFormat(const char* format, std::size_t& width);

// Reads a floating number from `text` as sscanf would in the "C" locale with the given field
// width (0: none); false when the text holds no number.
bool VEKScanFloat(const char* text, std::size_t size, std::size_t width, double& value);

#endif
