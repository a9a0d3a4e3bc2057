#include "driver/run.h"

#include <memory>

#include "driver/data_files.h"
#include "driver/options.h"
#include "engine/compose.h"
#include "finishing/session.h"
#include "platform/cp866.h"
#include "platform/files.h"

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
  if (text.notes.unreadable) {
    std::string note("Внимание: не прочитан входной файл"_cp866);
    if (PrintableAscii(text.notes.unreadableName))
      note += " \"" + text.notes.unreadableName + "\"";
    note += ", печать без текста."_cp866;
    notes.push_back(note);
  }
  if (text.notes.countCut)
    notes.push_back(
        std::string("Внимание: в группе больше 5 строк; взяты первые 5, остальные пропущены."_cp866));
  return notes;
}

// A stage that had nothing to count writes no percentage and leaves the
// cursor on the row below its heading; put it back behind the heading, so
// the line break that follows keeps every later row where it belongs.
void EndStage(Console &console, Stage stage) {
  const StagePlace place = PlaceOf(stage);
  if (WhereX(console) == 1 && WhereY(console) == place.row + 1)
    GotoXY(console, place.column, place.row);
  PresentNow(console);
}

std::string FontNote(const FontLoadResult &load) {
  switch (load.source) {
  case FontSource::Missing:
    return std::string("Внимание: не найден файл шрифта script, буквы на печати не нарисованы."_cp866);
  case FontSource::Short:
    if (load.bytesRead == 0)
      return std::string("Внимание: файл шрифта script пуст, буквы на печати не нарисованы."_cp866);
    return std::string("Внимание: файл шрифта script короче 57375 байт, часть букв пуста."_cp866);
  case FontSource::Found:
    break;
  }
  return {};
}

bool AnyLetters(const SealRequest &request) {
  for (const auto *group : {&request.clockwise, &request.counterClockwise, &request.centre})
    for (const std::u32string &line : *group)
      if (!line.empty())
        return true;
  return false;
}

// The seal the switches and the text ask for.
SealRequest ClassicRequest(const SealOptions &options, const SealText &text, const GlyphFont &font) {
  SealRequest request;
  request.clockwise = WidenLines(text.clockwiseLines, text.clockwiseCount);
  if (options.counterClockwise)
    request.counterClockwise = WidenLines(text.counterClockwiseLines, text.counterClockwiseCount);
  if (options.centreText) {
    request.centreKind = CentreKind::Text;
    request.centre = WidenLines(text.centreLines, text.centreCount);
  } else {
    request.centreKind = options.hasPicture ? CentreKind::Picture : CentreKind::Emblem;
  }
  request.secondStar = options.secondStar;
  request.doubleFrame = options.doubleFrame;
  request.glyphs.font = &font;
  return request;
}

std::string_view PictureRefusal(PictureStatus status) {
  if (status == PictureStatus::NegativeWidth)
    return "Ширина картинки в BMP-файле меньше нуля, картинка не рисуется!"_cp866;
  return "не является BMP-файлом!"_cp866;
}

void PrintNotes(Console &console, const std::vector<std::string> &notes) {
  for (const std::string &note : notes)
    WriteLine(console, note);
}

} // namespace

StagePlace PlaceOf(Stage stage) {
  switch (stage) {
  case Stage::Rings:
    return {18, 6};
  case Stage::Centre:
    return {25, 7};
  case Stage::Lettering:
  case Stage::Effect:
    break;
  }
  return {20, 8};
}

ProgressFn ScreenProgress(Console &console) {
  return [&console](Stage stage, int percent) {
    const StagePlace place = PlaceOf(stage);
    WritePercent(console, place.column, place.row, percent);
  };
}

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
  if (options.hasInputFile && options.inputFileName.empty() && IsTerminal(env.standardInput.fd))
    SetTextMode(console);

  Write(console, Banner());
  const bool firstArgument = argc > 1 && argv[1][0] != '\0';
  if (!firstArgument || !options.hasInputFile) {
    PrintUsage(console);
    return kExitOk;
  }
  PrintWaitMessages(console);

  std::vector<std::string> notes = TextNotes(text);
  auto font = std::make_unique<GlyphFont>();
  const FontLoadResult fontLoad = LoadGlyphFont(*font, {kFontFileName, env.dataDir + "/" + kFontFileName});
  SealRequest request = ClassicRequest(options, text, *font);
  const ProgressFn progress = ScreenProgress(console);
  ComposeResult composed;

  WriteLine(console, "Рисуются рамки..."_cp866);
  ComposeRings(request, canvas, composed, progress);
  PresentNow(console);
  WriteLine(console);
  WriteLine(console, "Рисуется центр печати..."_cp866);
  PresentNow(console);
  FileBytes picture;
  if (request.centreKind == CentreKind::Picture) {
    if (options.pictureFileName.empty()) {
      WriteLine(console, "Не указано имя файла картинки: после /p должно стоять имя BMP-файла!"_cp866);
      PresentNow(console);
      PrintNotes(console, notes);
      return kExitNotBmp;
    }
    picture = ReadWholeFile(options.pictureFileName);
    request.picture = picture.bytes;
  }
  if (request.centreKind != CentreKind::Picture || picture.ok)
    ComposeCentre(request, canvas, composed, progress);
  if (request.centreKind == CentreKind::Picture && (!picture.ok || !composed.complete)) {
    WriteLine(console, PictureRefusal(picture.ok ? composed.picture : PictureStatus::NotBmp));
    PresentNow(console);
    PrintNotes(console, notes);
    return kExitNotBmp;
  }
  EndStage(console, Stage::Centre);
  WriteLine(console);
  WriteLine(console, "Печатаются буквы..."_cp866);
  PresentNow(console);
  ComposeLettering(request, canvas, progress);
  if (AnyLetters(request)) {
    const std::string fontNote = FontNote(fontLoad);
    if (!fontNote.empty())
      notes.push_back(fontNote);
  }
  EndStage(console, Stage::Lettering);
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
