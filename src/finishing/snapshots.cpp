#include "finishing/snapshots.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include "finishing/output_image.h"
#include "platform/cp866.h"
#include "platform/files.h"

namespace zolvo {
namespace {

// "n.und" without allocating, for the signal cleanup.
void FormatName(int n, char name[8]) {
  char digits[4];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0 && count < 3);
  int i = 0;
  while (count > 0)
    name[i++] = digits[--count];
  name[i++] = '.';
  name[i++] = 'u';
  name[i++] = 'n';
  name[i++] = 'd';
  name[i] = '\0';
}

void DeleteOne(SnapshotStore &store, int n) {
  if (n < 1 || n > kMaxSnapshots || !store.created[n])
    return;
  char name[8];
  FormatName(n, name);
  RemoveFile(name);
  store.created[n] = 0;
}

} // namespace

std::string SnapshotFileName(int n) {
  char name[8];
  FormatName(n, name);
  return name;
}

SnapshotResult SaveSnapshot(SnapshotStore &store, const Canvas &canvas) {
  const int n = store.count;
  if (n < 1 || n > kMaxSnapshots)
    return {SnapshotStatus::Failed, EINVAL};
  char name[8];
  FormatName(n, name);
  // Our own file of that name may be replaced; any other is never touched.
  int error = 0;
  const int fd = CreateFileForWriting(name, !store.created[n], error);
  if (fd < 0) {
    if (error == EEXIST && !store.created[n])
      return {SnapshotStatus::ForeignFile, EEXIST};
    DeleteOne(store, n); // an older state of ours must not pass for this one
    return {SnapshotStatus::Failed, error};
  }
  store.created[n] = 1;
  const std::span<const uint8_t> halves[] = {canvas.upper, canvas.lower};
  const bool ok = WriteAndClose(fd, halves, error);
  if (!ok) {
    DeleteOne(store, n); // a cut-off snapshot holds nobody's work
    return {SnapshotStatus::Failed, error};
  }
  return {};
}

SnapshotResult RestoreSnapshot(SnapshotStore &store, Canvas &canvas, int k) {
  if (k < 1 || k > store.count || k > kMaxSnapshots || !store.created[k])
    return {SnapshotStatus::Missing, ENOENT};
  char name[8];
  FormatName(k, name);
  // Read whole first, so that a failed read changes nothing.
  const FileBytes file = ReadWholeFile(name, kSnapshotBytes);
  if (!file.ok)
    return {SnapshotStatus::Unreadable, file.error};
  if (file.bytes.size() < static_cast<size_t>(kSnapshotBytes))
    return {SnapshotStatus::Short, 0};
  const std::vector<uint8_t> &bytes = file.bytes;
  std::copy(bytes.begin(), bytes.begin() + kHalfBytes, canvas.upper.begin());
  std::copy(bytes.begin() + kHalfBytes, bytes.end(), canvas.lower.begin());
  for (int n = k + 1; n <= store.count; ++n)
    DeleteOne(store, n);
  store.count = static_cast<uint8_t>(k);
  return {};
}

void DeleteSnapshots(SnapshotStore &store) {
  for (int n = 1; n <= store.count; ++n)
    DeleteOne(store, n);
}

void DeleteSnapshotsCleanup(void *data) {
  auto &store = *static_cast<SnapshotStore *>(data);
  if (!store.keepOnSignal)
    DeleteAllSnapshots(store);
}

void DeleteAllSnapshots(SnapshotStore &store) {
  for (int n = 1; n <= kMaxSnapshots; ++n)
    DeleteOne(store, n);
}

std::vector<int> SnapshotsOnDisk(const SnapshotStore &store) {
  std::vector<int> numbers;
  for (int n = 1; n <= kMaxSnapshots; ++n)
    if (store.created[n])
      numbers.push_back(n);
  return numbers;
}

std::string SnapshotProblemText(const SnapshotResult &result, int n) {
  const std::string name = SnapshotFileName(n);
  const std::string number = std::to_string(n);
  const std::string_view kept = "; печать и снимки оставлены как были."_cp866;
  auto join = [](std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts)
      text += part;
    return text;
  };
  switch (result.status) {
  case SnapshotStatus::Done:
    break;
  case SnapshotStatus::ForeignFile:
    return join({"Файл "_cp866, name, " был до запуска и оставлен как есть; снимок "_cp866, number,
                 " не сохранен."_cp866});
  case SnapshotStatus::Failed:
    return join(
        {"Снимок "_cp866, number, " ("_cp866, name, ") не сохранен: "_cp866, FileErrorText(result.error)});
  case SnapshotStatus::Missing:
    return join({"Снимка "_cp866, number, " нет (файл "_cp866, name, " не сохранялся)"_cp866, kept});
  case SnapshotStatus::Unreadable:
    return join({"Снимок "_cp866, number, " ("_cp866, name, ") не прочитан: "_cp866,
                 FileErrorText(result.error, FileAccess::Read), kept});
  case SnapshotStatus::Short:
    return join({"Файл "_cp866, name, " короче снимка"_cp866, kept});
  }
  return {};
}

} // namespace zolvo
