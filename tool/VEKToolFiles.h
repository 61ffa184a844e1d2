// SPDX-License-Identifier: MIT
// The files that the command line names: files as given, and with --recursive the files of
// each folder and of every folder below it whose names match a pattern.
#ifndef VEK_TOOL_FILES_H
#define VEK_TOOL_FILES_H

#include <string>
#include <vector>

// A file to read, or a folder that could not be listed and why.
struct VEKListedFile {
  std::string path;
  std::string error; // "PATH: cannot list: WHY"; empty for a file to read
};

// The files of `operands`, in their order: a file (or "-", or any operand without `recursive`)
// as it is; with `recursive`, for a folder the files below it whose names match the shell
// pattern `pattern`, in the order of their names byte by byte, a folder's files and folders
// taken as they come in that order. Links to folders are not followed, so that no loop can
// form.
std::vector<VEKListedFile> VEKListFiles(const std::vector<std::string>& operands, bool recursive,
                                        const std::string& pattern);

#endif
