// Generated seal texts: a corpus (one text a line) and a small template
// language. A template is text with placeholders in braces:
//   {corpus}     a line of the corpus
//   {city}       a city's name
//   {digits:N}   N digits (1..40), the first not 0
//   {date}       a date as DD.MM.YYYY, 1995..2029
//   {{ and }}    a brace
// Each seal draws its own values with its seed.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zolvo {

// The lines of a corpus file: UTF-8, one text a line, empty lines and a
// byte order mark skipped, a final CR of each line dropped. False with the
// reason when it is not UTF-8 (naming the line) or holds no text.
bool ParseCorpus(std::span<const uint8_t> bytes, std::vector<std::string> &lines, std::string &error);

struct TemplatePart {
  enum Kind { Literal, Corpus, City, Digits, Date } kind = Literal;
  std::string text; // Literal
  int digits = 0;   // Digits
};

// False with the reason ("unknown placeholder {name}; known: ...") for a
// template that cannot be read.
bool ParseTemplate(const std::string &text, std::vector<TemplatePart> &parts, std::string &error);
// Whether the template draws from the corpus.
bool UsesCorpus(const std::vector<TemplatePart> &parts);
// The template's text for one seal: `seed` and `index` pick the values.
std::string ExpandTemplate(const std::vector<TemplatePart> &parts, const std::vector<std::string> &corpus,
                           uint64_t seed, uint64_t index);

} // namespace zolvo
