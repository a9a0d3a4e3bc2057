// Seals in bulk: a batch gives the same files as single runs with the same
// options, CSV the same as JSON Lines, shards together the same as one run;
// bad records are told by line and the others still run.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "batch/batch.h"
#include "support.h"

namespace zolvo {
namespace {

namespace fs = std::filesystem;
using test::Outcome;
using test::Quote;
using test::ReadBytes;
using test::Shell;
using test::TempDir;
using test::ZolvoRun;

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";

// Seal i of a varied set: as a JSON record, and as the options of a single
// run (the seal's own seed given, as the batch gives it).
struct Seal {
  nlohmann::ordered_json record;
  std::string args;
};

Seal SealNumber(int i, uint32_t baseSeed) {
  Seal s;
  auto &r = s.record;
  const std::string name = "s" + std::to_string(i);
  std::vector<std::string> lines = {"SEAL NUMBER " + std::to_string(i) + " * ZOLVO", "LONDON"};
  if (i % 4 == 0)
    lines = {"ΣΦΡΑΓΙΣ " + std::to_string(i), "Печать"};
  r["line"] = lines;
  for (const std::string &l : lines)
    s.args += " --line " + Quote(l);
  if (i % 4 == 0) {
    r["font"] = kDejaVu;
    s.args += " --font " + Quote(kDejaVu);
  }
  if (i % 6 == 1) {
    r["ccw_line"] = "LOWER";
    s.args += " --ccw-line LOWER";
  }
  if (i % 9 == 2) {
    r["centre_line"] = std::vector<std::string>{"TOP", "MID"};
    s.args += " --centre-line TOP --centre-line MID";
  }
  if (i % 7 == 3) {
    r["double_frame"] = true;
    s.args += " --double-frame";
  }
  // The pattern is the record's, wherever it stands; on the command line it
  // comes before the effects.
  if (i % 5 == 0) {
    r["smear"] = "60:3";
    r["pattern"] = 2;
    s.args += " --pattern 2 --smear 60:3";
  }
  if (i % 3 == 0) {
    r["knock_out"] = 150;
    s.args += i % 5 == 0 ? " --knock-out 150" : " --knock-out 150";
  }
  if (i % 11 == 5) {
    r["seed"] = 4242;
    s.args += " --seed 4242";
  } else {
    s.args += " --seed " + std::to_string(baseSeed + static_cast<uint32_t>(i));
  }
  if (i % 8 == 1) {
    r["ink"] = "#123456";
    s.args += " --ink '#123456'";
  }
  r["output"] = name + (i % 10 == 7 ? ".bmp" : ".png");
  r["json_out"] = name + ".json";
  s.args += " -o " + r["output"].get<std::string>() + " --json-out " + name + ".json";
  return s;
}

std::map<std::string, std::vector<uint8_t>> FilesOf(const fs::path &dir) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto &entry : fs::directory_iterator(dir))
    if (entry.path().filename().string()[0] != '.' && entry.path().extension() != ".jsonl" &&
        entry.path().extension() != ".csv")
      files[entry.path().filename().string()] = ReadBytes(entry.path());
  return files;
}

TEST(Batch, TwoHundredRecordsGiveTheFilesOfTwoHundredSingleRuns) {
  if (!fs::exists(kDejaVu))
    GTEST_FAIL() << kDejaVu << " is not installed (Debian package fonts-dejavu-core)";
  TempDir batch, single;
  std::string records;
  for (int i = 1; i <= 200; ++i) {
    const Seal s = SealNumber(i, 1000);
    records += s.record.dump() + "\n";
    const Outcome one = ZolvoRun(single, s.args + " --labels labels.txt");
    ASSERT_EQ(one.code, 0) << s.args << "\n" << one.err;
  }
  batch.Write("seals.jsonl", records);
  const Outcome r = ZolvoRun(batch, "--batch seals.jsonl --seed 1000 --jobs 8 --labels labels.txt");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("seals.jsonl: 200 seals made, 0 failed"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "only the summary: " << r.err;
  const auto made = FilesOf(batch.path), expected = FilesOf(single.path);
  ASSERT_EQ(made.size(), 401u); // 200 images, 200 ground truths, the labels
  ASSERT_EQ(made.size(), expected.size());
  for (const auto &[name, bytes] : expected) {
    ASSERT_TRUE(made.contains(name)) << name;
    EXPECT_TRUE(made.at(name) == bytes) << name << " differs";
  }
}

TEST(Batch, CsvAndJsonLinesAndShardsMakeTheSameFiles) {
  TempDir jsonl, csv, shards;
  std::string records, table = "line1,line2,ccw1,double_frame,pattern,smear,knock_out,output\r\n";
  for (int i = 1; i <= 24; ++i) {
    const std::string out = "c" + std::to_string(i) + ".png";
    const std::string line1 = "LINE, \"QUOTED\" " + std::to_string(i);
    nlohmann::ordered_json r;
    r["line"] = {line1, "TWO"};
    if (i % 2)
      r["ccw_line"] = "DOWN";
    r["double_frame"] = i % 3 == 0;
    if (i % 4 == 0) {
      r["smear"] = "40:2";
      r["pattern"] = 5;
    }
    r["knock_out"] = 100;
    r["output"] = out;
    records += r.dump() + "\n";
    table += "\"LINE, \"\"QUOTED\"\" " + std::to_string(i) + "\",TWO," + (i % 2 ? "DOWN" : "") + "," +
             (i % 3 == 0 ? "true" : "false") + "," + (i % 4 == 0 ? "5,40:2" : ",") + ",100," + out + "\r\n";
  }
  jsonl.Write("seals.jsonl", records);
  csv.Write("seals.csv", table);
  shards.Write("seals.jsonl", records);
  ASSERT_EQ(ZolvoRun(jsonl, "--batch seals.jsonl --seed 9 --labels l.txt").code, 0);
  const Outcome c = ZolvoRun(csv, "--batch seals.csv --seed 9 --labels l.txt");
  ASSERT_EQ(c.code, 0) << c.err;
  for (int k = 0; k < 3; ++k) {
    const Outcome s =
        ZolvoRun(shards, "--batch seals.jsonl --seed 9 --jobs 2 --shard " + std::to_string(k) + "/3");
    ASSERT_EQ(s.code, 0) << s.err;
    EXPECT_NE(s.err.find("; shard " + std::to_string(k) + "/3: 8 of 24 records"), std::string::npos) << s.err;
  }
  auto expected = FilesOf(jsonl.path);
  EXPECT_EQ(FilesOf(csv.path), expected);
  expected.erase("l.txt");
  EXPECT_EQ(FilesOf(shards.path), expected);
  EXPECT_EQ(expected.size(), 24u);
}

TEST(Batch, BadRecordsAreToldByLineAndTheOthersRun) {
  TempDir dir;
  dir.Write("seals.jsonl", "{\"line\": \"GOOD ONE\", \"output\": \"a.png\"}\n"
                           "\n"
                           "not json at all\n"
                           "{\"line\": \"X\", \"output\": \"b.png\", \"colour\": \"red\"}\n"
                           "{\"line\": \"X\"}\n"
                           "[1, 2]\n"
                           "{\"line\": {\"a\": 1}, \"output\": \"c.png\"}\n"
                           "{\"double_frame\": \"yes\", \"output\": \"d.png\"}\n"
                           "{\"knock_out\": 99999, \"output\": \"e.png\"}\n"
                           "{\"jobs\": 3, \"output\": \"f.png\"}\n"
                           "{\"line\": \"中\", \"font\": \"" +
                               kDejaVu +
                               "\", \"output\": \"g.png\"}\n"
                               "{\"picture\": \"missing.bmp\", \"output\": \"h.png\"}\n"
                               "{\"line\": \"GOOD TWO\", \"output\": \"z.png\", \"pattern\": 3}\n"
                               "{\"line\": [1, 2], \"output\": \"i.png\"}\n"
                               "{\"line\": \"X\", \"output\": 5}\n"
                               "{\"line\": \"X\", \"dpi\": \"300\", \"output\": \"k.png\"}\n"
                               "{\"line\": \"X\", \"threshold\": 90, \"output\": \"m.png\"}\n"
                               "{\"line\": \"X\", \"invert\": true, \"output\": \"n.png\"}\n"
                               "{\"line\": \"GOOD THREE\", \"output\": \"y.png\"}\n");
  const Outcome r = ZolvoRun(dir, "--batch seals.jsonl");
  EXPECT_EQ(r.code, 65);
  const std::vector<std::string> lines = test::Lines(r.err);
  const std::vector<std::string> expected = {
      "zolvo: seals.jsonl:3: not JSON (column 2: syntax error while parsing value - invalid literal; last "
      "read: 'no')",
      "zolvo: seals.jsonl:4: unknown field \"colour\"",
      "zolvo: seals.jsonl:5: no \"output\": every record names its image",
      "zolvo: seals.jsonl:6: not a JSON object ({\"line\": [...], \"output\": ...})",
      "zolvo: seals.jsonl:7: line: must be a string or a list of strings, not an object",
      "zolvo: seals.jsonl:8: double_frame: must be true or false, not a string",
      "zolvo: seals.jsonl:9: knock_out: 99999 is not a whole number from 0 to 65535",
      "zolvo: seals.jsonl:10: \"jobs\" applies to the whole batch; give it on the command line",
      "zolvo: seals.jsonl:11: " + kDejaVu +
          ": no glyph in DejaVu Sans Condensed Bold for '中' (U+4E2D, --line 1, column 1); --allow-missing "
          "draws it blank",
      "zolvo: seals.jsonl:12: missing.bmp: cannot read the picture: No such file or directory",
      "zolvo: seals.jsonl:13: pattern 3: the record has no smear or knock_out",
      "zolvo: seals.jsonl:14: line[0]: must be a string, not a number",
      "zolvo: seals.jsonl:15: output: must be a string, not a number",
      "zolvo: seals.jsonl:16: dpi: must be a whole number, not a string",
      "zolvo: seals.jsonl:17: threshold 90: the record has no picture",
      "zolvo: seals.jsonl:18: invert: the record has no picture",
  };
  ASSERT_EQ(lines.size(), expected.size() + 1) << r.err;
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(lines[i], expected[i]);
  EXPECT_EQ(lines.back().rfind("zolvo: seals.jsonl: 2 seals made, 16 failed, in ", 0), 0u) << lines.back();
  EXPECT_TRUE(fs::exists(dir.path / "a.png"));
  EXPECT_TRUE(fs::exists(dir.path / "y.png"));
  for (const char *never : {"b.png", "c.png", "d.png", "e.png", "f.png", "g.png", "h.png", "z.png", "i.png",
                            "k.png", "m.png", "5"})
    EXPECT_FALSE(fs::exists(dir.path / never)) << never;
  // A header naming what no option is stops the batch before any record.
  dir.Write("bad.csv", "line1,colour,output\nA,red,x.png\n");
  const Outcome header = ZolvoRun(dir, "--batch bad.csv");
  EXPECT_EQ(header.code, 65);
  EXPECT_EQ(header.err, "zolvo: bad.csv:1: the header: unknown field \"colour\"\n");
  const Outcome missing = ZolvoRun(dir, "--batch none.jsonl");
  EXPECT_EQ(missing.code, 66);
  EXPECT_EQ(missing.err, "zolvo: none.jsonl: cannot read the batch: No such file or directory\n");
  const Outcome directory = ZolvoRun(dir, "--batch .");
  EXPECT_EQ(directory.code, 66);
  EXPECT_EQ(directory.err, "zolvo: .: cannot read the batch: Is a directory\n");
  // A label file that cannot be made stops the batch once, before any seal.
  const Outcome labels = ZolvoRun(dir, "--batch seals.jsonl --labels no/dir/train.txt");
  EXPECT_EQ(labels.code, 73);
  EXPECT_EQ(labels.err, "zolvo: no/dir/train.txt: cannot append the labels: No such file or directory\n");
}

// The summary counts in the words of its language (1 seal, 2 seals;
// 1 печать, 3 печати, 5 печатей, 21 печать), and the verbose line says what
// repeats a record's effects: its own seed, which --seed S makes S + n.
TEST(Batch, TheSummaryAndTheSeedLineSayWhatTheyMean) {
  TempDir dir;
  const auto records = [&](int n) {
    std::string text;
    for (int i = 1; i <= n; ++i)
      text += "{\"line\": \"R" + std::to_string(i) + "\", \"centre\": \"none\", \"output\": \"r" +
              std::to_string(i) + ".bmp\"}\n";
    return dir.Write("b" + std::to_string(n) + ".jsonl", text);
  };
  struct Case {
    int records;
    std::string locale, summary;
  };
  const bool russian = Shell("locale -a | grep -qix ru_RU.utf8").code == 0;
  const Case cases[] = {
      {1, "C.UTF-8", "zolvo: b1.jsonl: 1 seal made, 0 failed, in "},
      {2, "C.UTF-8", "zolvo: b2.jsonl: 2 seals made, 0 failed, in "},
      {1, "ru_RU.UTF-8", "zolvo: b1.jsonl: сделана 1 печать, не удалось: 0, за "},
      {3, "ru_RU.UTF-8", "zolvo: b3.jsonl: сделано 3 печати, не удалось: 0, за "},
      {5, "ru_RU.UTF-8", "zolvo: b5.jsonl: сделано 5 печатей, не удалось: 0, за "},
      {21, "ru_RU.UTF-8", "zolvo: b21.jsonl: сделана 21 печать, не удалось: 0, за "},
  };
  for (const Case &c : cases) {
    if (c.locale != "C.UTF-8" && !russian)
      continue;
    records(c.records);
    const Outcome r = ZolvoRun(dir, "--batch b" + std::to_string(c.records) + ".jsonl",
                               "LC_ALL=" + c.locale + " LANGUAGE=");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.rfind(c.summary, 0), 0u) << r.err;
  }
  dir.Write("worn.jsonl", "{\"line\": \"WORN\", \"knock_out\": 300, \"output\": \"w1.png\"}\n"
                          "{\"line\": \"WORN\", \"knock_out\": 300, \"seed\": 5, \"output\": \"w2.png\"}\n");
  const Outcome v = ZolvoRun(dir, "--batch worn.jsonl --seed 1000 -v");
  EXPECT_EQ(v.code, 0) << v.err;
  EXPECT_NE(
      v.err.find("zolvo: worn.jsonl:1: effects seeded with 1001 (the record's \"seed\": 1001, or a single "
                 "run with --seed 1001, repeats them)\n"),
      std::string::npos)
      << v.err;
  EXPECT_NE(
      v.err.find("zolvo: worn.jsonl:2: effects seeded with 5 (the record's \"seed\": 5, or a single run "
                 "with --seed 5, repeats them)\n"),
      std::string::npos)
      << v.err;
  // And they do.
  ASSERT_EQ(ZolvoRun(dir, "--line WORN --knock-out 300 --seed 1001 -o single.png").code, 0);
  EXPECT_EQ(ReadBytes(dir.path / "w1.png"), ReadBytes(dir.path / "single.png"));
  dir.Write("again.jsonl",
            "{\"line\": \"WORN\", \"knock_out\": 300, \"seed\": 1001, \"output\": \"again.png\"}\n");
  ASSERT_EQ(ZolvoRun(dir, "--batch again.jsonl").code, 0);
  EXPECT_EQ(ReadBytes(dir.path / "w1.png"), ReadBytes(dir.path / "again.png"));
}

// A directory that is not there would fail every record after it alike:
// the batch stops at the first record that names it, with one message, or
// makes it with --mkdir.
TEST(Batch, AMissingOutputDirectoryStopsTheBatchOnceOrIsMade) {
  TempDir dir;
  std::string records = "{\"line\": \"HERE\", \"output\": \"here.png\"}\n";
  for (int i = 1; i <= 50; ++i)
    records += "{\"line\": \"R\", \"output\": \"out/" + std::to_string(i) + ".png\"}\n";
  dir.Write("b.jsonl", records);
  dir.Write("j.jsonl", "{\"line\": \"J\", \"output\": \"j.png\", \"json_out\": \"truth/j.json\"}\n");
  dir.Write("f.jsonl", "{\"line\": \"F\", \"output\": \"here.png/f.png\"}\n");
  struct Case {
    std::string file, message;
  };
  const Case cases[] = {
      {"b.jsonl", "zolvo: b.jsonl:2: out/: no such directory, so no image can be made there; make it first "
                  "(mkdir -p out/), or give --mkdir\n"},
      {"j.jsonl", "zolvo: j.jsonl:1: truth/: no such directory, so no image can be made there; make it first "
                  "(mkdir -p truth/), or give --mkdir\n"},
      {"f.jsonl", "zolvo: f.jsonl:1: here.png/: no file can be made in this directory: Not a directory\n"},
  };
  for (const Case &c : cases) {
    const Outcome r = ZolvoRun(dir, "--batch " + c.file + " --jobs 4");
    EXPECT_EQ(r.code, 73) << r.err;
    EXPECT_EQ(r.err, c.message);
  }
  EXPECT_TRUE(fs::exists(dir.path / "here.png")) << "the records before it are made";
  EXPECT_FALSE(fs::exists(dir.path / "j.png")) << "nothing of the record is made";
  // --mkdir makes them, the label file's too.
  const Outcome made = ZolvoRun(dir, "--batch b.jsonl --mkdir --labels sets/train.txt");
  EXPECT_EQ(made.code, 0) << made.err;
  EXPECT_TRUE(fs::exists(dir.path / "out" / "50.png"));
  EXPECT_TRUE(fs::exists(dir.path / "sets" / "train.txt"));
  ASSERT_EQ(ZolvoRun(dir, "--batch j.jsonl --mkdir").code, 0);
  EXPECT_TRUE(fs::exists(dir.path / "truth" / "j.json"));
  const Outcome file = ZolvoRun(dir, "--batch f.jsonl --mkdir");
  EXPECT_EQ(file.code, 73);
  EXPECT_EQ(file.err, "zolvo: f.jsonl:1: here.png/: cannot make the directory: File exists\n");
  // And so for a single seal.
  const Outcome single = ZolvoRun(dir, "--line A -o a/b/s.png --json-out c/s.json --labels d/l.txt --mkdir");
  EXPECT_EQ(single.code, 0) << single.err;
  for (const char *made : {"a/b/s.png", "c/s.json", "d/l.txt"})
    EXPECT_TRUE(fs::exists(dir.path / made)) << made;
  EXPECT_EQ(ZolvoRun(dir, "--line A -o e/s.png").code, 73) << "not without --mkdir";
}

TEST(Batch, AProgressBarOnlyOnATerminal) {
  if (Shell("command -v script >/dev/null").code != 0)
    GTEST_SKIP() << "script (util-linux) is not installed";
  TempDir dir;
  std::string records;
  for (int i = 1; i <= 300; ++i)
    records += "{\"line\": \"BAR " + std::to_string(i) + "\", \"smear\": 3000, \"output\": \"b" +
               std::to_string(i) + ".png\"}\n";
  dir.Write("seals.jsonl", records);
  // standard error a terminal: the bar, rewritten in place, wiped before the summary
  const test::ShellResult tty =
      Shell("cd " + Quote(dir.path.string()) +
            " && script -qec \"'" ZOLVO_BINARY "' --batch seals.jsonl --jobs 2\" /dev/null </dev/null");
  EXPECT_EQ(tty.code, 0) << tty.out;
  EXPECT_NE(tty.out.find("\rzolvo: ["), std::string::npos) << tty.out;
  EXPECT_NE(tty.out.find("% "), std::string::npos) << tty.out;
  const size_t summary = tty.out.find("zolvo: seals.jsonl: 300 seals made, 0 failed");
  ASSERT_NE(summary, std::string::npos) << tty.out;
  EXPECT_EQ(tty.out[summary - 1], '\r') << "the bar is wiped before the summary";
  // not a terminal: the summary alone
  const Outcome plain = ZolvoRun(dir, "--batch seals.jsonl --jobs 2");
  EXPECT_EQ(plain.err.find('['), std::string::npos) << plain.err;
  EXPECT_EQ(std::count(plain.err.begin(), plain.err.end(), '\n'), 1) << plain.err;
}

TEST(Batch, LabelsToStandardOutputAndNoGroundTruthThere) {
  TempDir dir;
  dir.Write("seals.jsonl", "{\"line\": \"ONE\", \"output\": \"1.png\"}\n"
                           "{\"line\": \"TWO\", \"output\": \"2.png\", \"json_out\": \"-\"}\n"
                           "{\"line\": \"THREE\", \"output\": \"3.png\"}\n");
  const Outcome file = ZolvoRun(dir, "--batch seals.jsonl --labels train.txt -q");
  EXPECT_EQ(file.code, 65);
  EXPECT_EQ(file.err,
            "zolvo: seals.jsonl:2: json_out: a batch cannot write its ground truth to standard output\n");
  const Outcome piped = ZolvoRun(dir, "--batch seals.jsonl --labels - -q");
  EXPECT_EQ(piped.code, 65);
  const std::vector<uint8_t> labels = ReadBytes(dir.path / "train.txt");
  EXPECT_EQ(piped.out, std::string(labels.begin(), labels.end()));
  EXPECT_EQ(std::count(piped.out.begin(), piped.out.end(), '\n'), 2);
  EXPECT_FALSE(fs::exists(dir.path / "-"));
}

// Ctrl-C in the middle of a batch: the files made so far stay whole, and
// no file half written is left under its temporary name.
TEST(Batch, AnInterruptLeavesNoTemporaryFiles) {
  TempDir dir;
  fs::create_directory(dir.path / "out");
  std::string records;
  for (int i = 1; i <= 400; ++i)
    records += "{\"line\": \"SEAL " + std::to_string(i) + "\", \"knock_out\": 20000, \"output\": \"out/" +
               std::to_string(i) + ".png\", \"json_out\": \"out/" + std::to_string(i) + ".json\"}\n";
  dir.Write("seals.jsonl", records);
  for (int round = 0; round < 8; ++round) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (chdir(dir.path.c_str()) != 0)
        _exit(127);
      const int devnull = ::open("/dev/null", O_RDWR);
      dup2(devnull, 0);
      dup2(devnull, 2);
      execl(ZOLVO_BINARY, ZOLVO_BINARY, "--batch", "seals.jsonl", "--jobs", "16", "--seed", "1",
            static_cast<char *>(nullptr));
      _exit(127);
    }
    // Interrupted once the files are being written, at a different moment
    // each round.
    int status = 0;
    bool ended = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(dir.path / "out" / "1.json") && std::chrono::steady_clock::now() < end && !ended) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ended = waitpid(pid, &status, WNOHANG) == pid;
    }
    if (!ended) {
      // Whatever the moment, no temporary file may stay: the pause only
      // moves it (it waits for nothing).
      std::this_thread::sleep_for(std::chrono::milliseconds(10 * round));
      kill(pid, SIGINT);
      waitpid(pid, &status, 0);
    }
    for (const auto &entry : fs::directory_iterator(dir.path / "out"))
      EXPECT_NE(entry.path().filename().string()[0], '.') << "round " << round << ": " << entry.path();
    fs::remove_all(dir.path / "out");
    fs::create_directory(dir.path / "out");
  }
}

TEST(Batch, CsvFollowsRfc4180) {
  // Quotes, doubled quotes, commas and line ends inside quotes, CR LF and
  // LF, blank lines between records, a last record without a line end.
  const std::string text = "a,\"b, c\",\"d \"\"e\"\"\"\r\n\r\n\"multi\nline\",,x\ny,z,\"\"";
  size_t at = 0;
  const std::function<int()> next = [&]() {
    return at < text.size() ? static_cast<unsigned char>(text[at++]) : -1;
  };
  CsvReader reader;
  std::vector<std::string> cells;
  long line = 0;
  std::string error;
  ASSERT_TRUE(ReadCsvRecord(reader, next, cells, line, error));
  EXPECT_EQ(cells, (std::vector<std::string>{"a", "b, c", "d \"e\""}));
  EXPECT_EQ(line, 1);
  ASSERT_TRUE(ReadCsvRecord(reader, next, cells, line, error));
  EXPECT_EQ(cells, (std::vector<std::string>{"multi\nline", "", "x"}));
  EXPECT_EQ(line, 3);
  ASSERT_TRUE(ReadCsvRecord(reader, next, cells, line, error));
  EXPECT_EQ(cells, (std::vector<std::string>{"y", "z", ""}));
  EXPECT_EQ(line, 5);
  EXPECT_EQ(error, "");
  EXPECT_FALSE(ReadCsvRecord(reader, next, cells, line, error));
}

TEST(Batch, CsvStartingWithAByteOrderMarkReadsAsWithout) {
  // Spreadsheets save "CSV UTF-8" with EF BB BF in front; a first byte that
  // only begins like it is kept.
  const struct {
    std::string text;
    std::vector<std::string> first;
  } cases[] = {
      {"\xEF\xBB\xBF\"line1\",output\n", {"line1", "output"}},
      {"\xEF\xBB\xBFline1\n", {"line1"}},
      {"\xEF\xBBx,y\n", {"\xEF\xBBx", "y"}},
      {"\xEF", {"\xEF"}},
  };
  for (const auto &c : cases) {
    size_t at = 0;
    const std::function<int()> next = [&]() {
      return at < c.text.size() ? static_cast<unsigned char>(c.text[at++]) : -1;
    };
    CsvReader reader;
    std::vector<std::string> cells;
    long line = 0;
    std::string error;
    ASSERT_TRUE(ReadCsvRecord(reader, next, cells, line, error));
    EXPECT_EQ(cells, c.first);
    EXPECT_EQ(error, "");
  }
}

} // namespace
} // namespace zolvo

namespace {

// A line of the child's output, read as it comes, within a generous
// deadline; "" when none came.
std::string LineFrom(int fd, std::string &pending) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    if (const size_t end = pending.find('\n'); end != std::string::npos) {
      std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      return line;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      return "";
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
      return "";
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0)
      return "";
    pending.append(buffer, static_cast<size_t>(n));
  }
}

} // namespace

// Fed one record at a time, a batch says what became of each as soon as
// it is made, not once the next record has come.
TEST(Batch, ASlowlyFedBatchTellsEachRecordWhenItIsDone) {
  zolvo::test::TempDir dir;
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1]})
      close(fd);
    if (chdir(dir.path.c_str()) != 0)
      _exit(127);
    execl(ZOLVO_BINARY, "zolvo", "--batch", "-", "--labels", "-", "--jobs", "2",
          static_cast<char *>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  std::string pending;
  const auto send = [&](const std::string &record) {
    const std::string text = record + "\n";
    ASSERT_EQ(write(in[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  };
  send(R"({"line": "FIRST", "output": "a.png"})");
  EXPECT_EQ(LineFrom(out[0], pending).rfind("a.png\t[", 0), 0u);
  send(R"({"line": "SECOND", "output": "b.png", "colour": "red"})");
  EXPECT_EQ(LineFrom(out[0], pending), "zolvo: standard input:2: unknown field \"colour\"");
  send(R"({"line": "THIRD", "output": "c.png"})");
  EXPECT_EQ(LineFrom(out[0], pending).rfind("c.png\t[", 0), 0u);
  close(in[1]);
  EXPECT_EQ(LineFrom(out[0], pending).rfind("zolvo: standard input: 2 seals made, 1 failed", 0), 0u);
  int status = 0;
  waitpid(child, &status, 0);
  close(out[0]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 65);
}

// A record may name the spec version it belongs to; a newer one is refused.
TEST(Batch, ARecordOfANewerSpecIsRefused) {
  zolvo::test::TempDir dir;
  dir.Write("r.jsonl", "{\"version\": 1, \"line\": \"A\", \"output\": \"a.png\"}\n"
                       "{\"version\": 2, \"line\": \"B\", \"output\": \"b.png\"}\n");
  const zolvo::test::Outcome r = zolvo::test::ZolvoRun(dir, "--batch r.jsonl -q");
  EXPECT_EQ(r.code, 65);
  EXPECT_EQ(r.err, "zolvo: r.jsonl:2: version: 2 is not a version this zolvo reads (1)\n");
  EXPECT_TRUE(std::filesystem::exists(dir.path / "a.png"));
  EXPECT_FALSE(std::filesystem::exists(dir.path / "b.png"));
}
