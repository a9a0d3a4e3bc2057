#include "finishing/dialogue.h"

#include <cstring>
#include <iterator>

#include "finishing/typed_number.h"
#include "platform/cp866.h"
#include "platform/shutdown.h"

namespace zolvo {
namespace {

void PrintLookQuestion(Console &console) { WriteLine(console, "Желаете посмотреть результат?(Y/N)"_cp866); }

DialogueState FirstView(Finishing &f) {
  Keyboard &kb = f.devices.keyboard;
  PrintLookQuestion(f.devices.console);
  if (WaitForKeys(kb, {kKeyY, kKeyN}, kKeyN) == kKeyY) {
    ShowPreview(f.devices, f.canvas, f.preview);
  } else {
    FlushKeyboard(kb);
    AnswerPause(kb);
    SetScanCodeLatch(kb, 1);
  }
  return DialogueState::Change;
}

DialogueState Change(Finishing &f) {
  Console &console = f.devices.console;
  if (f.snapshots.count <= 1)
    WriteLine(console, "Желаете поиздеваться над печатью(размазать, не точность и т.п.)?(Y/N)"_cp866);
  else
    WriteLine(console, "Желаете поиздеваться над печатью(размазать, не точность и т.п.)?(Y/N/Undo)"_cp866);
  const uint8_t key = WaitForKeys(f.devices.keyboard, {kKeyU, kKeyY, kKeyN}, kKeyN);
  if (key == kKeyU)
    return DialogueState::Undo;
  if (key == kKeyY)
    return DialogueState::Effect;
  return DialogueState::FinishWait;
}

void PrintUndoPrompt(Console &console, int count) {
  Write(console, "Было сделано "_cp866);
  WriteNumber(console, count);
  Write(console, " изменений. Введите какое загрузить от 1 до "_cp866);
  WriteNumber(console, count);
  WriteLine(console);
}

DialogueState Undo(Finishing &f) {
  Console &console = f.devices.console;
  Keyboard &kb = f.devices.keyboard;
  FlushKeyboard(kb);
  PrintUndoPrompt(console, f.snapshots.count);
  long chosen = ReadWholeNumber(kb, console);
  // A number outside 1..count, whatever its size, is asked again; when no
  // more input comes, everything stays as it is (the newest snapshot is
  // kept).
  while (chosen < 1 || chosen > f.snapshots.count) {
    if (KeysExhausted(kb)) {
      chosen = f.snapshots.count;
      break;
    }
    WriteLine(console, "Нет такого снимка."_cp866);
    PrintUndoPrompt(console, f.snapshots.count);
    chosen = ReadWholeNumber(kb, console);
  }
  const SnapshotResult restored = RestoreSnapshot(f.snapshots, f.canvas, static_cast<int>(chosen));
  ReportSnapshot(console, restored, static_cast<int>(chosen));
  WriteLine(console, "Желаете проверить?(Y/N)"_cp866);
  return DialogueState::Check;
}

DialogueState Effect(Finishing &f) {
  if (f.snapshots.count >= kMaxSnapshots) {
    WriteLine(f.devices.console,
              "Больше изменений не сохранить: сделано 254, отмените какие-нибудь (Undo)."_cp866);
    AnswerPause(f.devices.keyboard);
    return DialogueState::Change;
  }
  RunDistortionEffect(f.devices, f.canvas, f.random, f.effect);
  return DialogueState::AfterEffect;
}

DialogueState AfterEffect(Finishing &f) {
  Console &console = f.devices.console;
  GotoXY(console, f.effect.savedColumn, f.effect.savedRow);
  ++f.snapshots.count;
  const SnapshotResult saved = SaveSnapshot(f.snapshots, f.canvas);
  WriteLine(console, "100%");
  ReportSnapshot(console, saved, f.snapshots.count);
  PrintLookQuestion(console);
  return DialogueState::Check;
}

DialogueState Check(Finishing &f) {
  Keyboard &kb = f.devices.keyboard;
  if (WaitForKeys(kb, {kKeyY, kKeyN}, kKeyN) == kKeyY)
    ShowPreview(f.devices, f.canvas, f.preview);
  else
    AnswerPause(kb);
  return DialogueState::Change;
}

DialogueState FinishWait(Finishing &f) {
  if (WaitForKeys(f.devices.keyboard, {kKeyN, kKeyY}, kKeyN) == kKeyY)
    ShowPreview(f.devices, f.canvas, f.preview);
  return DialogueState::Finish;
}

// Snapshot numbers as file names, runs of them joined: "1.und - 3.und, 5.und".
std::string SnapshotList(const std::vector<int> &numbers) {
  std::string list;
  for (size_t i = 0; i < numbers.size();) {
    size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1)
      ++j;
    if (!list.empty())
      list += ", ";
    list += SnapshotFileName(numbers[i]);
    if (j > i)
      list += (j == i + 1 ? ", " : " - ") + SnapshotFileName(numbers[j]);
    i = j + 1;
  }
  return list;
}

// Which snapshot files hold the work (the canvas now) and the stages before
// it: a sentence without its full stop, code page 866.
std::string WhereTheWorkIs(const SnapshotStore &store, bool capital) {
  std::vector<int> older = SnapshotsOnDisk(store);
  const bool current = store.count >= 1 && store.created[store.count];
  if (current)
    older.pop_back(); // the newest one on disk is the current state
  std::string text;
  if (current)
    text = std::string(capital ? "Ваша"_cp866 : "ваша"_cp866) +
           std::string(" работа - в файле снимка "_cp866) + SnapshotFileName(store.count);
  else
    text = std::string(capital ? "Снимка"_cp866 : "снимка"_cp866) +
           std::string(" нынешней печати нет, работа не сохранена"_cp866);
  if (!older.empty())
    text += std::string(" (прежние этапы: "_cp866) + SnapshotList(older) + ")";
  return text;
}

// What a signal during the save must do: remove the file half written, and
// keep the snapshot files unless the image is already in place; then say
// which happened.
struct SaveInterruption {
  PendingSave pending;
  SnapshotStore *snapshots = nullptr;
  std::string placedNote;   // output character set, the file's name follows
  std::string unplacedNote; // output character set, whole
  char note[kSignalNoteBytes];
};

void SaveInterruptedCleanup(void *data) {
  auto &s = *static_cast<SaveInterruption *>(data);
  if (s.pending.partialExists)
    RemoveFile(s.pending.partial);
  if (!s.pending.placed) {
    SetSignalNote(s.unplacedNote.data(), s.unplacedNote.size());
    return;
  }
  DeleteAllSnapshots(*s.snapshots);
  size_t n = 0;
  auto add = [&](const char *bytes, size_t size) {
    for (size_t i = 0; i < size && n < sizeof s.note; ++i)
      s.note[n++] = bytes[i];
  };
  add(s.placedNote.data(), s.placedNote.size());
  add(s.pending.placedName, strlen(s.pending.placedName)); // already in the locale's characters
  add(".\n", 2);
  SetSignalNote(s.note, n);
}

// what: the file that then is not written, as the start of a sentence.
void PrepareNotes(SaveInterruption &guard, Console &console, const std::string &what) {
  guard.unplacedNote = ToOutputCharset(console, std::string("Сохранение прервано: "_cp866) + what + "; " +
                                                    WhereTheWorkIs(*guard.snapshots, false) + ".") +
                       "\n";
  guard.placedNote = ToOutputCharset(console, "Печать сохранена в файле "_cp866);
}

// The image is written to zolvo.bmp, or failing that to a free name in the
// temporary directory; the snapshots go once the work is in an image. A
// signal meanwhile either finds the image in place (the snapshots go) or
// removes the file half written and keeps them.
DialogueResult Finish(Finishing &f) {
  Console &console = f.devices.console;
  DialogueResult result;
  SaveInterruption guard;
  guard.snapshots = &f.snapshots;
  PrepareNotes(guard, console, std::string("zolvo.bmp не записан"_cp866));
  f.snapshots.keepOnSignal = 1;
  const int slot = AddCleanup(SaveInterruptedCleanup, &guard);
  result.image = WriteOutputImage(console, f.canvas, &guard.pending);
  if (!result.image.written) {
    const std::string directory = TemporaryDirectory();
    PrepareNotes(guard, console,
                 std::string("копия в "_cp866) + Cp866FromUtf8(directory) +
                     std::string(" не записана"_cp866));
    OutputResult kept = WriteOutputImageInto(f.canvas, directory, &guard.pending);
    if (kept.written) {
      result.keptIn = kept.path;
      Write(console, "Печать сохранена в файле "_cp866);
      WriteLine(console, Cp866FromUtf8(kept.path) + ".");
    } else {
      Write(console, "Не удалось записать и копию в "_cp866);
      Write(console, Cp866FromUtf8(directory));
      Write(console, ": "_cp866);
      WriteLine(console, FileErrorText(kept.error) + ".");
      WriteLine(console, WhereTheWorkIs(f.snapshots, true) + ".");
      result.snapshotsKept = !SnapshotsOnDisk(f.snapshots).empty();
    }
  } else {
    WriteLine(console);
    WriteLine(console, "До новых встреч! Возможно еще увидимся..."_cp866);
  }
  if (!result.snapshotsKept) {
    f.snapshots.keepOnSignal = 0;
    DeleteSnapshots(f.snapshots);
  }
  RemoveCleanup(slot);
  SetSignalNote(nullptr, 0);
  return result;
}

} // namespace

void ReportSnapshot(Console &console, const SnapshotResult &result, int n) {
  const std::string text = SnapshotProblemText(result, n);
  if (!text.empty())
    WriteLine(console, text);
}

DialogueResult RunFinishingDialogue(Finishing &f) {
  // What each state does, in the order of DialogueState; Finish ends it.
  using Step = DialogueState (*)(Finishing &);
  static constexpr Step kSteps[] = {FirstView, Change, Undo, Effect, AfterEffect, Check, FinishWait};
  static_assert(std::size(kSteps) == static_cast<size_t>(DialogueState::Finish));
  f.state = DialogueState::FirstView;
  while (f.state != DialogueState::Finish)
    f.state = kSteps[static_cast<int>(f.state)](f);
  return Finish(f);
}

} // namespace zolvo
