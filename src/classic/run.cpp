#include "classic/run.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "classic/data_files.h"
#include "classic/options.h"
#include "engine/compose.h"
#include "engine/picture_png.h"
#include "engine/quote.h"
#include "finishing/file_errors.h"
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

// A file name as the screen shows it, its control characters escaped.
std::string ShownName(const std::string &name) { return Cp866FromUtf8(QuoteForMessage(name, 0)); }

// The line that says why the picture is not drawn.
std::string PictureRefusal(const std::string &name, const FileBytes &file, PictureStatus status) {
  const std::string shown = ShownName(name);
  if (!file.ok)
    return std::string("Файл картинки "_cp866) + shown + std::string(" не прочитан: "_cp866) +
           FileErrorText(file.error, FileAccess::Read) + ".";
  if (file.overLimit)
    return std::string("Файл картинки "_cp866) + shown + std::string(" больше "_cp866) +
           std::to_string(kMaxPictureFileBytes >> 20) + std::string(" Мбайт, картинка не рисуется!"_cp866);
  if (status == PictureStatus::NegativeWidth)
    return std::string("Ширина картинки в BMP-файле "_cp866) + shown +
           std::string(" меньше нуля, картинка не рисуется!"_cp866);
  std::string line =
      std::string("Файл картинки "_cp866) + shown + std::string(" не является BMP-файлом!"_cp866);
  if (file.bytes.empty())
    line += std::string(" (Файл пуст.)"_cp866);
  else if (file.bytes.size() < 14) {
    // 1 байт, 2..4 байта, 5..13 байт.
    const size_t n = file.bytes.size();
    line += std::string(" (В нем всего "_cp866) + std::to_string(n) +
            std::string(n >= 2 && n <= 4 ? " байта.)"_cp866 : " байт.)"_cp866);
  }
  return line;
}

// A word of a shell command: quoted unless plainly safe.
std::string ShellWord(const std::string &word) {
  bool plain = !word.empty();
  for (char c : word)
    plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || std::strchr("._/-+", c));
  if (plain)
    return word;
  std::string quoted = "'";
  for (char c : word)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Text (code page 866) broken at blanks into lines of at most 79 columns,
// so that none wraps on the 80-column screen. A command keeps working when
// pasted: each line but the last ends in " \\" and the next is indented.
std::vector<std::string> Wrapped(const std::string &text, bool command = false) {
  const size_t width = command ? 77 : 79;
  std::vector<std::string> lines;
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos)
      end = text.size();
    const std::string word = text.substr(at, end - at);
    const std::string indent = command && !lines.empty() ? "  " : "";
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(command ? line + " \\" : line);
      line = (command ? "  " : "") + word;
    } else {
      line += (line.empty() ? indent : " ") + word;
    }
    at = end + 1;
  }
  if (!line.empty())
    lines.push_back(line);
  return lines;
}

void AddLines(std::vector<std::string> &notes, const std::vector<std::string> &lines) {
  notes.insert(notes.end(), lines.begin(), lines.end());
}

// Lines after the run about a picture drawn by the classic rules although
// its file is not what they expect, with the way to convert it.
std::vector<std::string> PictureNotes(const std::string &name, const PictureFlaws &flaws) {
  std::vector<std::string> notes;
  const std::string shown = ShownName(name);
  const std::string intro = std::string("Внимание: картинка "_cp866) + shown;
  if (flaws.topDown)
    AddLines(
        notes,
        Wrapped(intro + std::string(" записана сверху вниз (высота меньше нуля) и не нарисована."_cp866)));
  if (flaws.bitsPerPixel != 8)
    AddLines(notes,
             Wrapped(intro + " - " + std::to_string(flaws.bitsPerPixel) +
                     std::string(" бит на точку, а не 8; она прочитана как 8-битная и вышла шумом."_cp866)));
  if (flaws.compression != 0)
    AddLines(notes,
             Wrapped(intro +
                     std::string(flaws.compression == 1 || flaws.compression == 2 ? " сжата (RLE)"_cp866
                                                                                  : " сжата"_cp866) +
                     std::string("; она прочитана как несжатая и вышла шумом."_cp866)));
  if (!notes.empty()) {
    std::string stem = name.substr(name.rfind('/') + 1);
    if (stem.size() > 4 && (stem.ends_with(".bmp") || stem.ends_with(".BMP")))
      stem.resize(stem.size() - 4);
    notes.push_back(std::string("Перевести ее в 8-битный BMP без сжатия можно так (ImageMagick):"_cp866));
    notes.push_back("convert -size 1x256 gradient:black-white greys.png");
    AddLines(notes,
             Wrapped(ShownName("convert " + ShellWord(name) +
                               " -colorspace Gray +dither -remap greys.png -type Palette -compress None "
                               "BMP3:" +
                               ShellWord(stem + "-8bit.bmp")),
                     true));
  }
  if (flaws.truncated)
    AddLines(notes, Wrapped(std::string("Внимание: файл картинки "_cp866) + shown +
                            std::string(" обрезан: строк в нем "_cp866) + std::to_string(flaws.rowsInFile) +
                            std::string(" из "_cp866) + std::to_string(flaws.rows) +
                            std::string(", остальные оставлены пустыми."_cp866)));
  return notes;
}

// "U+4E2D", as the note names a character the screen cannot show.
std::string CodePointName(char32_t c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string digits;
  for (; c > 0 || digits.size() < 4; c >>= 4)
    digits.insert(digits.begin(), kHex[c & 0xF]);
  return "U+" + digits;
}

// The typed characters drawn as blanks that the note names one by one.
constexpr size_t kBlankedNamed = 10;

// A line about the typed characters drawn as blanks, each named by its
// place (the line typed, the character in it) and its code.
std::vector<std::string> BlankedNotes(const std::vector<BlankedCharacter> &blanked) {
  if (blanked.empty())
    return {};
  std::string note(
      blanked.size() == 1
          ? "Внимание: этого знака нет в кодовой странице 866, на печати вместо него пробел:"_cp866
          : "Внимание: этих знаков нет в кодовой странице 866, на печати вместо них пробелы:"_cp866);
  const size_t named = std::min<size_t>(blanked.size(), kBlankedNamed);
  for (size_t i = 0; i < named; ++i) {
    const BlankedCharacter &b = blanked[i];
    note += std::string(" строка "_cp866) + std::to_string(b.line) + std::string(", знак "_cp866) +
            std::to_string(b.column) + " (" +
            (b.character ? CodePointName(b.character) : std::string("не UTF-8"_cp866)) + ")";
    note += i + 1 < named ? ";" : named < blanked.size() ? "" : ".";
  }
  if (named < blanked.size())
    note += std::string(" и другие, всего "_cp866) + std::to_string(blanked.size()) + ".";
  return Wrapped(note);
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
  // The text typed at the terminal: a word of what to type and how to end
  // it, where the screen is seen; it and the echoed text go once the text is
  // read, and the screen starts afresh.
  const bool typing = IsTerminal(env.standardInput.fd) && ReadsTextFromInput(argc, argv);
  if (typing) {
    static constexpr std::string_view hint =
        "Текст печати: число строк, затем строки; Ctrl-D в начале строки - конец текста."_cp866;
    WriteConsoleNote(console, hint); // a terminal too small: a line of its own
    if (console.config.sink == ScreenSink::Terminal) {
      WriteLine(console, hint);
      PresentNow(console);
    }
  }
  ScanOptions(argc, argv, options, text, env.standardInput);
  if (typing)
    SetTextMode(console);

  Write(console, Banner());
  if (ShowsUsage(argc, argv)) {
    PrintUsage(console);
    return kExitOk;
  }
  PrintWaitMessages(console);

  std::vector<std::string> notes = TextNotes(text);
  AddLines(notes, BlankedNotes(text.notes.blanked));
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
    // A file that is no BMP is read no further than its headers (which
    // the picture centre then refuses as before), a BMP up to the limit.
    ReadLimits limits;
    limits.limit = kMaxPictureFileBytes;
    limits.headBytes = 14;
    limits.acceptHead = [](std::span<const uint8_t> head) { return head.size() == 14 && LooksLikeBmp(head); };
    picture = ReadFileWithin(options.pictureFileName, limits);
    request.picture = picture.bytes;
  }
  const bool pictureRead = picture.ok && !picture.overLimit;
  if (request.centreKind != CentreKind::Picture || pictureRead)
    ComposeCentre(request, canvas, composed, progress);
  if (request.centreKind == CentreKind::Picture && (!pictureRead || !composed.complete)) {
    WriteLine(console, PictureRefusal(options.pictureFileName, picture, composed.picture));
    PresentNow(console);
    PrintNotes(console, notes);
    return kExitNotBmp;
  }
  if (request.centreKind == CentreKind::Picture)
    for (std::string &note : PictureNotes(options.pictureFileName, InspectPicture(picture.bytes)))
      notes.push_back(std::move(note));
  EndStage(console, Stage::Centre);
  WriteLine(console);
  WriteLine(console, "Печатаются буквы..."_cp866);
  PresentNow(console);
  ComposeLettering(request, composed, canvas, progress);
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
  OpenFinishingSession(finishing, console, canvas, env.standardInput, env.terminal);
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
