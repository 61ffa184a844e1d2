// SPDX-License-Identifier: MIT
#include "VEKToolFiles.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// The names in the folder `path` but "." and "..", sorted; false, with errno, when it cannot
// be listed.
bool Names(const std::string& path, std::vector<std::string>& names) {
  DIR* folder = opendir(path.c_str());
  if (folder == nullptr) {
    return false;
  }
  // readdir returns null both at the end and on failure; only errno tells them apart, so it is
  // cleared before each call.
  errno = 0;
  while (const dirent* entry = readdir(folder)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names.emplace_back(entry->d_name);
    }
    errno = 0;
  }
  // Kept across closedir, which may set errno itself; ListFolder builds its message from errno
  // after the return.
  const int failure = errno;
  closedir(folder);
  errno = failure;
  std::sort(names.begin(), names.end());
  return failure == 0;
}

std::string Joined(const std::string& folder, const std::string& name) {
  return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Walks depth first, adding to `files` as it goes. The pattern is tried on the bare name of
// entries that are not folders, so a folder is entered whatever its name.
void ListFolder(const std::string& path, const std::string& pattern,
                std::vector<VEKListedFile>& files) {
  std::vector<std::string> names;
  if (!Names(path, names)) {
    // A folder that cannot be listed becomes an entry with its error, names read before the
    // failure are dropped, and the walk goes on with the next one.
    files.push_back({path, path + ": cannot list: " + std::strerror(errno)});
    return;
  }
  for (const std::string& name : names) {
    const std::string full = Joined(path, name);
    struct stat info {};
    if (lstat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      ListFolder(full, pattern, files);
    } else if (fnmatch(pattern.c_str(), name.c_str(), 0) == 0) {
      // A link to a folder, or anything else that matches, is read and says what it is.
      if (!(S_ISLNK(info.st_mode) && stat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode))) {
        files.push_back({full, ""});
      }
    }
  }
}

} // namespace

std::vector<VEKListedFile> VEKListFiles(const std::vector<std::string>& operands, bool recursive,
                                        const std::string& pattern) {
  std::vector<VEKListedFile> files;
  for (const std::string& operand : operands) {
    struct stat info {};
    // stat, unlike the lstat in ListFolder, follows links: a link to a folder is walked when it is
    // itself an operand.
    if (recursive && operand != "-" && stat(operand.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      ListFolder(operand, pattern, files);
    } else {
      files.push_back({operand, ""});
    }
  }
  return files;
}
