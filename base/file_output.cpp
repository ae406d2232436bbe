#include "base/file_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/messages.h"

namespace {

constexpr const char* kPartialMark = ".partial.";
constexpr size_t kUniqueLetters = 6;   // mkstemp's "XXXXXX"

// The file a name leads to: the name, or for a link the file it names,
// so that the link stays a link when the new file takes its place.
std::string FileBehind(const std::string& name) {
  struct stat link;
  if (lstat(name.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return name;
  char* resolved = realpath(name.c_str(), nullptr);
  if (!resolved) return name;
  std::string path = resolved;
  std::free(resolved);
  return path;
}

void SplitPath(const std::string& path, std::string& directory, std::string& base) {
  const size_t slash = path.rfind('/');
  base = path.substr(slash == std::string::npos ? 0 : slash + 1);
  directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool IsUniqueSuffix(const char* text) {
  for (size_t i = 0; i < kUniqueLetters; i++)
    if (!std::isalnum(static_cast<unsigned char>(text[i]))) return false;
  return text[kUniqueLetters] == 0;
}

std::string DestinationOf(const std::string& partial) {
  return partial.substr(0, partial.size() - std::strlen(kPartialMark) - kUniqueLetters);
}

int OpenInPlace(WholeFileWrite* write, const char* mode) {
  write->partial.clear();
  write->file = std::fopen(write->target.c_str(), mode);
  return write->file != nullptr;
}

// The mode a plain create would give, which mkstemp's 0600 is not.
mode_t CreationMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

void RemoveStalePartialFiles(const std::string& target) {
  std::string directory, base;
  SplitPath(FileBehind(target), directory, base);
  const std::string prefix = base + kPartialMark;
  DIR* dir = opendir(directory.c_str());
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0) continue;
    if (!IsUniqueSuffix(entry->d_name + prefix.size())) continue;
    const std::string path = directory + "/" + entry->d_name;
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    // A run still writing its file holds a lock on it; the lock of an
    // ended run went with it.
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0) unlink(path.c_str());
    close(fd);
  }
  closedir(dir);
}

int BeginWholeFile(WholeFileWrite* write, const char* target, const char* mode) {
  write->target = target;
  write->partial.clear();
  write->file = nullptr;
  const std::string destination = FileBehind(write->target);
  struct stat info;
  const bool exists = stat(destination.c_str(), &info) == 0;
  // A device or a FIFO is written where it is; so is a name that cannot
  // be looked at, and fopen says why.
  if (exists ? !S_ISREG(info.st_mode) : errno != ENOENT) return OpenInPlace(write, mode);
  RemoveStalePartialFiles(write->target);

  const std::string pattern = destination + kPartialMark + "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    // A file the user may write in a directory he may not write into:
    // only the file itself can take the new text.
    if (exists && (errno == EACCES || errno == EPERM)) return OpenInPlace(write, mode);
    return 0;
  }
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  flock(fd, LOCK_EX);
  if (exists) {
    fchmod(fd, info.st_mode & 0777);
    // Only the superuser may give the file another owner; anyone else's
    // new file stays his own.
    if (fchown(fd, info.st_uid, info.st_gid) != 0) errno = 0;
  } else {
    fchmod(fd, CreationMode());
  }
  write->file = fdopen(fd, mode);
  if (!write->file) {
    const int error = errno;
    close(fd);
    unlink(name.data());
    errno = error;
    return 0;
  }
  write->partial = name.data();
  return 1;
}

int FinishWholeFile(WholeFileWrite* write, bool keep_open) {
  if (!write->file) return 0;
  errno = 0;
  int error = 0;
  if (std::fflush(write->file) != 0 || std::ferror(write->file)) error = errno ? errno : EIO;
  // The new file must be on the disk before its name says it is the file.
  if (!error && !write->partial.empty() && fsync(fileno(write->file)) != 0 && errno != EINVAL) error = errno;
  if (!keep_open || error) {
    errno = 0;
    if (std::fclose(write->file) != 0 && !error) error = errno ? errno : EIO;
    write->file = nullptr;
  }
  if (!error && !write->partial.empty() && std::rename(write->partial.c_str(), DestinationOf(write->partial).c_str()) != 0)
    error = errno;
  if (error) {
    if (write->file) std::fclose(write->file);
    write->file = nullptr;
    if (!write->partial.empty()) unlink(write->partial.c_str());
    write->partial.clear();
    EmitMessage(kAlwaysShow, "ERROR.  unable to write %s (%s).\n", write->target.c_str(), std::strerror(error));
    return 0;
  }
  write->partial.clear();
  return 1;
}

void AbandonWholeFile(WholeFileWrite* write) {
  if (write->file) std::fclose(write->file);
  write->file = nullptr;
  if (!write->partial.empty()) unlink(write->partial.c_str());
  write->partial.clear();
}
