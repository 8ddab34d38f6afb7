// An output file written safely: made under a temporary name beside its path
// before the work that fills it (so that an unwritable path is reported
// first), renamed over the path once completely written, and removed if
// anything fails, so that a failed write never leaves a truncated file. An
// existing output that is no regular file (/dev/null, a pipe) is written in
// place: renaming over it would replace the device.
#ifndef TEXELCALL_TOOLS_COMMON_OUTPUT_FILE_H
#define TEXELCALL_TOOLS_COMMON_OUTPUT_FILE_H

#include <string>

namespace common {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // removes the temporary file unless committed

  // Refuses a directory, an existing file that cannot be written (a
  // read-only file is never replaced) and a path whose directory cannot take
  // the file;
  // false with a one-line reason (strerror's text included) in *error.
  bool open(const std::string& path, std::string* error);
  // Where the contents go: the temporary file, or the path itself when it is
  // written in place.
  const std::string& target() const { return in_place_ ? path_ : temp_; }
  bool in_place() const { return in_place_; }
  // Renames the written temporary file over the path.
  bool commit(std::string* error);
  // `message` with the temporary file's name replaced by the path's.
  std::string named(std::string message) const;

 private:
  std::string path_, temp_;
  bool in_place_ = false;
};

}  // namespace common

#endif
