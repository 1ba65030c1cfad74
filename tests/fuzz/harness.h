#pragma once
// One entry per reader of outside input, shared by the libFuzzer targets and
// by the test that replays the inputs they once failed on. Each takes the
// raw bytes of one file, feeds them to the reader the way the programs do,
// and returns normally for every refusal the reader is allowed to give (a
// parse error, a refused or unreadable file, a broken table). Anything else
// (a crash, a sanitizer report, an exception of another type) is a finding.

#include <cstddef>
#include <cstdint>

namespace fuzzharness {

// The MIB reader on one module's text: lexer, module, type and value
// parsers, then the look-ups the import makes over every value.
void mibreader(const std::uint8_t *data, std::size_t size);
// The import of a fuzzed module as the chosen file, with a fixed small set of
// modules in the user and standard folders beside it.
void import(const std::uint8_t *data, std::size_t size);
// Loading an .oidlib file (entries, property map, enciphered cells), then
// saving what was read and loading that again.
void oidlib(const std::uint8_t *data, std::size_t size);
// Decoding file bytes (byte-order marks, UTF-16, Windows-1252) and the line
// break rules, checked against each other.
void textdecoding(const std::uint8_t *data, std::size_t size);
// The splitter's analysis and split of a fuzzed file, in a folder emptied
// after every run.
void splitter(const std::uint8_t *data, std::size_t size);
// Reading replacelist.txt and applying it to entry names.
void replacelist(const std::uint8_t *data, std::size_t size);

// Writes seed inputs the committed files do not provide (a library with
// enciphered and masked lookup tables) into folder.
void writeseeds(const char *folder);

} // namespace fuzzharness
