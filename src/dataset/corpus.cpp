#include "dataset/corpus.h"

#include <array>
#include <cstdio>

#include "engine/random.h"

namespace zolvo {
namespace {

constexpr std::array<const char *, 24> kCities{
    "LONDON",    "PARIS",    "BERLIN", "MADRID", "ROME",     "VIENNA", "PRAGUE",    "WARSAW",
    "LISBON",    "DUBLIN",   "ATHENS", "OSLO",   "HELSINKI", "RIGA",   "VILNIUS",   "TALLINN",
    "AMSTERDAM", "BRUSSELS", "ZURICH", "MUNICH", "HAMBURG",  "MILAN",  "BARCELONA", "COPENHAGEN"};

// The length of the UTF-8 sequence starting at s[i], or 0 when it is not one.
size_t Utf8Length(std::span<const uint8_t> s, size_t i) {
  const uint8_t c = s[i];
  size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (n == 0 || i + n > s.size())
    return 0;
  uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1Fu) : n == 3 ? (c & 0x0Fu) : (c & 0x07u);
  for (size_t k = 1; k < n; ++k) {
    if ((s[i + k] & 0xC0) != 0x80)
      return 0;
    cp = (cp << 6) | (s[i + k] & 0x3Fu);
  }
  static constexpr uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return n;
}

} // namespace

bool ParseCorpus(std::span<const uint8_t> bytes, std::vector<std::string> &lines, std::string &error) {
  lines.clear();
  size_t i = 0;
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
    i = 3;
  long number = 1;
  std::string line;
  auto finish = [&] {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.find_first_not_of(" \t") != std::string::npos)
      lines.push_back(line);
    line.clear();
    ++number;
  };
  while (i < bytes.size()) {
    if (bytes[i] == '\n') {
      finish();
      ++i;
      continue;
    }
    const size_t n = Utf8Length(bytes, i);
    if (n == 0 || bytes[i] == 0) {
      error = "line " + std::to_string(number) + " is not UTF-8 text";
      return false;
    }
    line.append(reinterpret_cast<const char *>(bytes.data() + i), n);
    i += n;
  }
  finish();
  if (lines.empty()) {
    error = "it holds no text (one text a line)";
    return false;
  }
  return true;
}

bool ParseTemplate(const std::string &text, std::vector<TemplatePart> &parts, std::string &error) {
  parts.clear();
  std::string literal;
  auto flush = [&] {
    if (!literal.empty())
      parts.push_back({TemplatePart::Literal, literal, 0});
    literal.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
      literal += c;
      ++i;
      continue;
    }
    if (c == '}') {
      error = "a } without its { at character " + std::to_string(i + 1) + " (write }} for a brace)";
      return false;
    }
    if (c != '{') {
      literal += c;
      continue;
    }
    const size_t end = text.find('}', i);
    if (end == std::string::npos) {
      error = "the placeholder at character " + std::to_string(i + 1) + " has no } (write {{ for a brace)";
      return false;
    }
    const std::string name = text.substr(i + 1, end - i - 1);
    flush();
    if (name == "corpus") {
      parts.push_back({TemplatePart::Corpus, "", 0});
    } else if (name == "city") {
      parts.push_back({TemplatePart::City, "", 0});
    } else if (name == "date") {
      parts.push_back({TemplatePart::Date, "", 0});
    } else if (name.rfind("digits:", 0) == 0) {
      const std::string count = name.substr(7);
      int n = 0;
      bool ok = !count.empty() && count.size() <= 2;
      for (char d : count)
        ok = ok && d >= '0' && d <= '9';
      if (ok)
        n = std::stoi(count);
      if (!ok || n < 1 || n > 40) {
        error = "{" + name + "}: the number of digits is a whole number from 1 to 40";
        return false;
      }
      parts.push_back({TemplatePart::Digits, "", n});
    } else {
      error = "unknown placeholder {" + name + "}; known: {corpus}, {city}, {digits:N}, {date}";
      return false;
    }
    i = end;
  }
  flush();
  return true;
}

bool UsesCorpus(const std::vector<TemplatePart> &parts) {
  for (const TemplatePart &p : parts)
    if (p.kind == TemplatePart::Corpus)
      return true;
  return false;
}

std::string ExpandTemplate(const std::vector<TemplatePart> &parts, const std::vector<std::string> &corpus,
                           uint64_t seed, uint64_t index) {
  CounterRandom random{HashBits(seed, index, 0x74656D70u), 0}; // "temp"
  auto pick = [&](uint64_t n) { return n == 0 ? 0 : NextBits(random) % n; };
  std::string out;
  for (const TemplatePart &p : parts) {
    switch (p.kind) {
    case TemplatePart::Literal:
      out += p.text;
      break;
    case TemplatePart::Corpus:
      if (!corpus.empty())
        out += corpus[pick(corpus.size())];
      break;
    case TemplatePart::City:
      out += kCities[pick(kCities.size())];
      break;
    case TemplatePart::Digits:
      for (int d = 0; d < p.digits; ++d)
        out += static_cast<char>('0' + (d == 0 ? 1 + pick(9) : pick(10)));
      break;
    case TemplatePart::Date: {
      char date[16];
      std::snprintf(date, sizeof date, "%02d.%02d.%04d", static_cast<int>(1 + pick(28)),
                    static_cast<int>(1 + pick(12)), static_cast<int>(1995 + pick(35)));
      out += date;
      break;
    }
    }
  }
  return out;
}

} // namespace zolvo
