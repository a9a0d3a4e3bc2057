// Files and descriptors as the rest of the program needs them: a file read
// whole, whether a descriptor is a terminal, where the program lives.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace zolvo {

struct FileBytes {
  bool ok = false;
  int error = 0; // errno when not ok (EISDIR for a directory)
  std::vector<uint8_t> bytes;
  bool headRefused = false; // ReadFileWithin: the start was refused, bytes holds only it
  bool overLimit = false;   // ReadFileWithin: the file holds more than the limit
};

// Opens the file once and reads it to its end (or up to limit bytes), so a
// pipe or a FIFO gives what it holds. A directory is not readable.
FileBytes ReadWholeFile(const std::string &path, size_t limit = SIZE_MAX);

// How much of a file to read, and whether its start is worth reading on for.
struct ReadLimits {
  size_t limit = SIZE_MAX; // the most bytes a file may hold
  size_t headBytes = 0;    // read first and shown to acceptHead (fewer when the file is shorter)
  std::function<bool(std::span<const uint8_t>)> acceptHead;
};

// Reads a file as ReadWholeFile does, but first only its start: when
// acceptHead refuses it, nothing more is read (headRefused). A file holding
// more than the limit is not read on either (overLimit; bytes keeps no more
// than the limit, and a regular file's size alone tells it), so neither a
// device like /dev/zero nor a huge file costs more than the limit. ok with
// either flag set: the file was readable.
FileBytes ReadFileWithin(const std::string &path, const ReadLimits &limits);

// A file being written as a signal cleanup sees it: the temporary file (to
// be removed when a signal ends the run) and whether the whole content is in
// place under its name.
struct PendingFile {
  char partial[4096] = {};
  volatile sig_atomic_t partialExists = 0;
  char placedName[4096] = {}; // set before placed
  volatile sig_atomic_t placed = 0;
};

struct FileWriteResult {
  bool written = false;
  bool created = false; // the temporary (or new) file could be made; false: nothing could be created
  int error = 0;        // errno of the failure
  std::string path;     // where the bytes were written
};

// Writes bytes to a temporary file beside path (".NAME.XXXXXX") and renames
// it over path, so a failed write never destroys a file already there, and
// no partial file stays behind. A file replaced keeps its permission bits; a
// new one gets 0666 less the umask. Signals are held while the temporary
// file's name is noted in pending and while it is renamed.
// flush: the bytes are on the disk before the rename (each file on its own);
// without it, the caller flushes a whole run of files later with
// FlushFileSystemOf. A device or a FIFO at path is written into as it
// stands; a directory there is an error (EISDIR, nothing created).
FileWriteResult ReplaceFile(const std::string &path, std::span<const uint8_t> bytes,
                            PendingFile *pending = nullptr, bool flush = true);
// Writes everything written to the file system holding path's directory to
// the disk; false with error set when that fails.
bool FlushFileSystemOf(const std::string &path, int &error);
// The directory of a path ("." for a bare name).
std::string DirectoryOfPath(const std::string &path);
// The path of file as seen from directory: relative to it, the two
// directories taken as they really are (symbolic links followed, as far as
// they exist), so that directory/result names file. file as it stands when
// the current directory cannot be told.
std::string PathSeenFrom(const std::string &file, const std::string &directory);
// Writes bytes under a free name directory/prefixXXXXXXsuffix.
FileWriteResult WriteNewFile(const std::string &directory, const std::string &prefix,
                             const std::string &suffix, std::span<const uint8_t> bytes,
                             PendingFile *pending = nullptr);
// $TMPDIR when it names a directory by an absolute path, else /tmp.
std::string TemporaryDirectory();

// Creates a file for writing, 0644 less the umask: with exclusive, only when
// no file of that name exists (EEXIST otherwise); else truncating it. The
// descriptor, or -1 with error set.
int CreateFileForWriting(const char *name, bool exclusive, int &error);
// Writes the bytes to fd and closes it; false with error set on failure.
bool WriteAndClose(int fd, std::span<const std::span<const uint8_t>> parts, int &error);
// Appends the bytes to a file (made, 0666 less the umask, when missing) with
// one write, so that lines appended by several programs at once stay whole.
// False with error set on failure; opened (when given) tells whether the
// file could be opened or made at all.
// A write cut short (a full disk) is undone: the file is cut back to the
// length it had, and restored (when given) says so.
bool AppendToFile(const std::string &path, std::span<const uint8_t> bytes, int &error, bool *opened = nullptr,
                  bool *restored = nullptr);
// Appends the whole of file `from` to file `to` (made as AppendToFile
// makes it), a block at a time, so that neither is ever held whole. False
// with error set on failure.
bool AppendFileToFile(const std::string &to, const std::string &from, int &error);
// Removes a file; safe in a signal handler.
void RemoveFile(const char *name);
// Gives a file another name in its directory, replacing a file there; false
// with errno's reason.
bool RenameFile(const std::string &from, const std::string &to, int &error);

// A file's name as one string for every way of writing it: absolute and
// without "." and ".." (lexically; no file need be there).
std::string FileIdentity(const std::string &path);
// Whether two names reach the same file: the same identity, or, where both
// are there, the same file (a link, a directory reached twice).
bool SameFile(const std::string &a, const std::string &b);

bool IsTerminal(int fd);
// Opens /dev/null on whichever of the standard descriptors 0, 1 and 2 is
// closed, so that no file the program opens later takes its number (and
// messages for standard error land in it). Call first thing at start.
void OpenClosedStandardDescriptors();
// The processors this process may run on (its affinity mask, as taskset or
// a container's cpuset leaves it); at least 1.
int UsableProcessors();
// Big blocks freed (an image's planes, up to 32 MiB) are kept for the next
// image of the run rather than handed back to the system and its pages
// faulted in again; the memory a run holds stays that of its largest image
// at a time.
void KeepFreedImageMemory();
// The size of a regular file in bytes; -1 for anything else (a pipe, a
// terminal, a file that is not there).
long long RegularFileSize(const std::string &path);
bool IsDirectory(const std::string &path);
// Whether a file could be made or replaced at path as things stand: not a
// directory there, and its directory one this process may write in (false
// with error set otherwise). A later write may still fail.
bool CouldCreate(const std::string &path, int &error);
// Whether files can be made in directory: it is one, and this process may
// write in it; false with error set otherwise (ENOENT: it is not there).
bool DirectoryTakesFiles(const std::string &directory, int &error);
// Makes directory and those above it that are missing (0777 less the
// umask), as mkdir -p does; false with error set when it cannot.
bool MakeDirectories(const std::string &directory, int &error);
// The directory of the running program ("" when it cannot be told).
std::string ExecutableDirectory();

} // namespace zolvo
