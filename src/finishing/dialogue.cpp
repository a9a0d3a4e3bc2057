#include "finishing/dialogue.h"

#include "finishing/typed_number.h"
#include "platform/cp866.h"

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
  uint8_t chosen = static_cast<uint8_t>(ReadWholeNumber(kb, console));
  // A number outside 1..count is asked again; when no more input comes,
  // everything stays as it is (the newest snapshot is kept).
  while (chosen < 1 || chosen > f.snapshots.count) {
    if (KeysExhausted(kb)) {
      chosen = f.snapshots.count;
      break;
    }
    WriteLine(console, "Нет такого снимка."_cp866);
    PrintUndoPrompt(console, f.snapshots.count);
    chosen = static_cast<uint8_t>(ReadWholeNumber(kb, console));
  }
  const SnapshotResult restored = RestoreSnapshot(f.snapshots, f.canvas, chosen);
  ReportSnapshot(console, restored, chosen);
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

DialogueResult Finish(Finishing &f) {
  Console &console = f.devices.console;
  DialogueResult result;
  result.image = WriteOutputImage(console, f.canvas);
  if (!result.image.written) {
    result.snapshotsKept = true;
    if (f.snapshots.count <= 1) {
      WriteLine(console, "Файл снимка 1.und оставлен, в нем ваша работа."_cp866);
    } else {
      Write(console, "Файлы снимков 1.und - "_cp866);
      Write(console, SnapshotFileName(f.snapshots.count));
      WriteLine(console, " оставлены, в них ваша работа."_cp866);
    }
  }
  WriteLine(console);
  WriteLine(console, "До новых встреч! Возможно еще увидимся..."_cp866);
  if (result.image.written)
    DeleteSnapshots(f.snapshots);
  return result;
}

} // namespace

void ReportSnapshot(Console &console, const SnapshotResult &result, int n) {
  const std::string text = SnapshotProblemText(result, n);
  if (!text.empty())
    WriteLine(console, text);
}

DialogueResult RunFinishingDialogue(Finishing &f) {
  f.state = DialogueState::FirstView;
  for (;;) {
    switch (f.state) {
    case DialogueState::FirstView:
      f.state = FirstView(f);
      break;
    case DialogueState::Change:
      f.state = Change(f);
      break;
    case DialogueState::Undo:
      f.state = Undo(f);
      break;
    case DialogueState::Effect:
      f.state = Effect(f);
      break;
    case DialogueState::AfterEffect:
      f.state = AfterEffect(f);
      break;
    case DialogueState::Check:
      f.state = Check(f);
      break;
    case DialogueState::FinishWait:
      f.state = FinishWait(f);
      break;
    case DialogueState::Finish:
      return Finish(f);
    }
  }
}

} // namespace zolvo
