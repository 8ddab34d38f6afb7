/*
 * Prepares an output path, then publishes or discards the result. Callers open, write to target(),
 * then commit; while temp_ is not empty, the destructor deletes that file.
 */
#include "output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace common {

OutputFile::~OutputFile() {
  if (!temp_.empty()) unlink(temp_.c_str());
}

bool OutputFile::open(const std::string& path, std::string* error) {
  struct stat st;
  if (path.empty()) {
    *error = "the output file name is empty";
    return false;
  }
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    *error = "cannot write '" + path + "': it is a directory";
    return false;
  }
  const bool present = stat(path.c_str(), &st) == 0;
  if (present && access(path.c_str(), W_OK) != 0) {
    *error = "cannot write '" + path + "': " + std::strerror(errno);
    return false;
  }
  // A file without write permission is refused even where the user may
  // write anything (root): rename would replace it.
  if (present && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) {
    *error = "cannot write '" + path + "': the file is read-only";
    return false;
  }
  if (present && !S_ISREG(st.st_mode)) {
    path_ = path;
    in_place_ = true;
    return true;
  }
  // mkstemp overwrites the X's in its argument, so it needs a writable, NUL-terminated copy.
  std::vector<char> name(path.begin(), path.end());
  const std::string suffix = ".tmp-XXXXXX";
  name.insert(name.end(), suffix.begin(), suffix.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    *error = "cannot write '" + path + "': " + std::strerror(errno);
    return false;
  }
  // mkstemp makes the file private (0600); the result gets the permissions
  // of any newly created file.
  const mode_t mask = umask(0);
  // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives the
  // file 0666 & ~022 = 0644.
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  path_ = path;
  temp_ = name.data();
  return true;
}

bool OutputFile::commit(std::string* error) {
  if (in_place_) return true;
  if (std::rename(temp_.c_str(), path_.c_str()) != 0) {
    *error = "cannot write '" + path_ + "': " + std::strerror(errno);
    return false;
  }
  // From here the destructor has nothing to remove.
  temp_.clear();
  return true;
}

std::string OutputFile::named(std::string message) const {
  // An empty name would match at every position and the loop would never end. This covers in-place
  // output and calls after commit.
  if (temp_.empty()) return message;
  for (size_t at = message.find(temp_); at != std::string::npos; at = message.find(temp_, at + path_.size()))
    message.replace(at, temp_.size(), path_);
  return message;
}

}  // namespace common
