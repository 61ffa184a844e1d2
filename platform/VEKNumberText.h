// SPDX-License-Identifier: MIT
// Number text behind the checked printf/scanf formats: the checks of the format, a short way
// each for the common cases, and the C library in the "C" locale for every other case.
// Internal to the platform library: not installed, not exported.
#ifndef VEK_NUMBER_TEXT_H
#define VEK_NUMBER_TEXT_H

#include <cstddef>

// What the short way of formatting needs to know of one printf floating conversion,
// `%[flags][width][.precision][l]conversion`.
struct VEKPrintfFloatSpec {
  bool plusSign = false;  // '+'
  bool spaceSign = false; // ' '
  bool alternate = false; // '#'
  int width = 0;
  int precision = -1; // -1: none given
  char conversion = 'g';
};

// Largest width or precision a format may give.
constexpr int MAX_FORMAT_FIELD_S = 4096;
// A buffer of this size holds any text that VEKFormatFloat produces.
constexpr std::size_t MAX_FORMATTED_SIZE_S = 2 * MAX_FORMAT_FIELD_S + 512;

// Parses `format` as exactly one printf floating conversion; false for anything else.
bool VEKParsePrintfFloatFormat(const char* format, VEKPrintfFloatSpec& form);

// Formats `value` with `format`, which VEKParsePrintfFloatFormat has accepted, as snprintf does
// in the "C" locale, into `buffer` (MAX_FORMATTED_SIZE_S bytes); returns the number of bytes
// written before the null, or 0 when no "C" locale can be had.
std::size_t VEKFormatFloat(double value, const char* format, char* buffer);

// A buffer of this size holds any text that VEKFormatFloatFast produces.
constexpr std::size_t FAST_FORMATTED_SIZE_S = 32;

// Formats `value` as VEKFormatFloat does, into `buffer` (FAST_FORMATTED_SIZE_S bytes, not
// null-terminated), for the common case only: conversion g, no flags, no width, a precision of
// at most 15 and a value whose digits a double product decides; returns the number of bytes
// written, or 0 (nothing decided) for any other case, which VEKFormatFloat then takes.
std::size_t VEKFormatFloatFast(double value, const VEKPrintfFloatSpec& form, char* buffer);

// Parses `format` as exactly one scanf floating conversion; gives its field width (0: none).
bool VEKParseScanfFloatFormat(const char* format, std::size_t& width);

// Reads a floating number from `text` (null-terminated at `size` or before) as sscanf does in
// the "C" locale with the given field width (0: none); false when the text holds no number or
// no "C" locale can be had.
bool VEKScanFloat(const char* text, std::size_t size, std::size_t width, double& value);

#endif
