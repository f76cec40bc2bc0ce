/*
 * Finds an existing file whose name matches the given path apart from ASCII letter case. The exact
 * path is tried first, then up to three respellings of the name are checked, and only then is the
 * folder listed. Entries that are folders never match. On success the result keeps the caller's
 * folder part, and the result is empty when nothing matches.
 */
#include "storage/filecase.h"

#include "common/paths.h"
#include "common/platform.h"
#include "common/text.h"

namespace volarin {

namespace {

std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

std::string FindFileIgnoringCase(const std::string& path) {
  if (path.empty()) return {};
  if (platform::FileExists(path)) return path;
  const size_t slash = path.find_last_of(kPathSeparators);
  // The suite's names differ from the files mostly in the case of the extension or of the
  // whole name: those spellings are tried before the folder is listed.
  const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  const std::string name = path.substr(nameAt);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) {
    for (const std::string& spelling :
         {name.substr(0, dot) + LowerAscii(name.substr(dot)), LowerAscii(name), UpperAscii(name)}) {
      // The unchanged name was already tested by the first existence check.
      if (spelling == name) continue;
      const std::string candidate = path.substr(0, nameAt) + spelling;
      if (platform::FileExists(candidate)) return candidate;
    }
  }
  // A bare name is looked for in the current folder, and a path like "/x" in the root.
  const std::string folder = slash == std::string::npos ? std::string(".")
                             : slash == 0               ? std::string(1, kPathSeparator)
                                                        : path.substr(0, slash);
  const std::string wanted = UpperAscii(FileNamePart(path));
  for (const platform::FolderEntry& entry : platform::ListFolder(folder)) {
    if (!entry.isFolder && UpperAscii(entry.name) == wanted) {
      return slash == std::string::npos ? entry.name : path.substr(0, slash + 1) + entry.name;
    }
  }
  // Reached when no entry matches and also for an empty folder.
  return {};
}

}  // namespace volarin
