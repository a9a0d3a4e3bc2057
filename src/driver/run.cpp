#include "driver/run.h"

#include <unistd.h>

#include "driver/options.h"
#include "finishing/output_image.h"
#include "finishing/session.h"
#include "layout/border_rings.h"
#include "layout/emblem.h"
#include "layout/picture.h"
#include "lettering/lettering.h"
#include "platform/cp866.h"

namespace zolvo {
namespace {

bool PrintableAscii(const std::string &s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
      return false;
  return !s.empty();
}

// Lines for the user after the run's last line.
std::vector<std::string> TextNotes(const SealText &text) {
  std::vector<std::string> notes;
  if (text.unreadable) {
    std::string note("Внимание: не прочитан входной файл"_cp866);
    if (PrintableAscii(text.unreadableName))
      note += " \"" + text.unreadableName + "\"";
    note += ", печать без текста."_cp866;
    notes.push_back(note);
  }
  if (text.countCut)
    notes.push_back(
        std::string("Внимание: в группе больше 5 строк; взяты первые 5, остальные пропущены."_cp866));
  return notes;
}

// A stage that had nothing to draw writes no percentage and leaves the
// cursor on the row below its heading; put it back behind the heading, so
// the line break that follows keeps every later row where it belongs.
void KeepRowLayout(Console &console, int column, int row) {
  if (WhereX(console) == 1 && WhereY(console) == row + 1)
    GotoXY(console, column, row);
}

void PrintNotes(Console &console, const std::vector<std::string> &notes) {
  for (const std::string &note : notes)
    WriteLine(console, note);
}

} // namespace

std::string Banner() {
  std::string title = " ZOLVO " ZOLVO_VERSION;
  title += " - генератор оттисков круглых печатей "_cp866;
  const std::string_view rule = "═"_cp866;
  std::string line((kScreenColumns - title.size()) / 2, rule[0]);
  line += title;
  line.resize(kScreenColumns, rule[0]);
  return line;
}

void PrintUsage(Console &console) {
  WriteLine(console);
  WriteLine(console, "Используйте: zolvo /f<входной файл> и если надо /s /t /u /l /p<имя картинки>"_cp866);
  WriteLine(console, "Параметры:"_cp866);
  WriteLine(console, "/s - второй вид звезды(*)"_cp866);
  WriteLine(console, "/t - печать не государственная, а содержит в середине текст"_cp866);
  WriteLine(console, "/u - текст направлен против часовой стрелки"_cp866);
  WriteLine(console, "/l - печать с двойной рамкой"_cp866);
  WriteLine(console, "/p - печатаеться в ценр печати картинка в формате BMP 256,"_cp866);
  Write(console, std::string(32, ' '));
  Write(console, "за изображаемый пиксель берутся все четные числа"_cp866);
  WriteLine(console, "Параметры входного файла:"_cp866);
  WriteLine(console, "Количество строк, идущих по часовой стрелке"_cp866);
  WriteLine(console, "Строка 1"_cp866);
  WriteLine(console, "Строка 2"_cp866);
  WriteLine(console, "и т.д"_cp866);
  WriteLine(console, "Количество строк, идущих против часовой стрелки(только с параметром /u)"_cp866);
  WriteLine(console, "Строка 1"_cp866);
  WriteLine(console, "и т.д"_cp866);
  WriteLine(console, "Количество строк находящихся в середине печати(только с параметром /t)"_cp866);
  WriteLine(console, "Строка 1"_cp866);
  WriteLine(console, "и т.д"_cp866);
  Write(console, "Удачного создания печати!(Good Luck)"_cp866);
}

void PrintWaitMessages(Console &console) {
  WriteLine(console);
  WriteLine(console, "Подождите, пожалуйста....."_cp866);
  WriteLine(console, "Если у вас тормозной компьютер, этот процесс может занять несколько минут."_cp866);
  WriteLine(console);
  PresentNow(console);
}

int RunZolvo(int argc, const char *const *argv, RunEnvironment &env) {
  Console &console = env.console;
  Canvas &canvas = env.canvas;
  SealOptions options;
  SealText text;
  ScanOptions(argc, argv, options, text, env.standardInput);
  // Text typed at the terminal was echoed there; the screen starts afresh.
  if (options.hasInputFile && options.inputFileName.empty() && env.standardInput.fd >= 0 &&
      isatty(env.standardInput.fd))
    SetTextMode(console);

  Write(console, Banner());
  const bool firstArgument = argc > 1 && argv[1][0] != '\0';
  if (!firstArgument || !options.hasInputFile) {
    PrintUsage(console);
    return kExitOk;
  }
  PrintWaitMessages(console);

  std::vector<std::string> notes = TextNotes(text);
  LetteringInputs lettering{env.dataDir + "/script"};
  LetteringState letteringState;
  LetteringReport report;

  const int innerRingRadius = DrawBorderRings(console, canvas, options.doubleFrame, text.clockwiseCount);
  WriteLine(console);
  WriteLine(console, "Рисуется центр печати..."_cp866);
  PresentNow(console);
  if (options.centreText) {
    DrawTextCentre(console, canvas, text, lettering, letteringState, report);
  } else {
    const CentreScale scale = ComputeCentreScale(innerRingRadius);
    if (options.hasPicture) {
      if (DrawPictureCentre(console, canvas, options.pictureFileName, scale.s) != PictureOutcome::Drawn) {
        PrintNotes(console, notes);
        return kExitNotBmp;
      }
    } else {
      DrawEmblemCentre(console, canvas, scale);
    }
  }
  KeepRowLayout(console, 25, 7);
  WriteLine(console);
  WriteLine(console, "Печатаются буквы..."_cp866);
  PresentNow(console);
  DrawArcLettering(console, canvas, options, text, lettering, letteringState, report);
  if (!report.note.empty())
    notes.push_back(report.note);
  KeepRowLayout(console, 20, 8);
  WriteLine(console);
  PresentNow(console);

  // Finishing: the composed seal is snapshot 1; the dialogue ends by writing
  // the image and saying goodbye. Snapshot files stay when the image could
  // not be written, since they hold the user's work.
  FinishingSession finishing;
  OpenFinishingSession(finishing, console, canvas, env.standardInput);
  finishing.snapshots.count = 1;
  const SnapshotResult first = SaveSnapshot(finishing.snapshots, canvas);
  WriteLine(console);
  ReportSnapshot(console, first, 1);
  const DialogueResult finished = RunFinishingDialogue(*finishing.finishing);
  CloseFinishingSession(finishing);
  PrintNotes(console, notes);
  return finished.image.written ? kExitOk : kExitImageNotSaved;
}

} // namespace zolvo
