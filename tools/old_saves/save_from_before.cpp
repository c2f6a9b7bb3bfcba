/*
 * Builds its texts in memory and writes them whole to files named after the key. File works from
 * its argument alone, while Line adds to a journal and marks that the object keeps, so one object
 * must write all lines of a save for their numbers to run on from 1.
 */
#include "tools/old_saves/save_from_before.h"

#include "engine/io/crypto.h"
#include "engine/io/files.h"
#include "engine/records/field_table.h"
#include "engine/text/format.h"
#include "server/host/journal_mark.h"

namespace kest::server {
namespace {

// The digest covers the body alone, so a check must leave out the separator and the end.
std::string Sealed(std::string_view body, std::string_view separator, std::string_view end) {
  return Format("{0}{1}\"#digest\":\"{2}\"{3}", body, separator, ToHex(Md5(body)), end);
}

}  // namespace

SaveFromBefore::SaveFromBefore(std::filesystem::path folder, std::string key)
    : folder_(std::move(folder)), key_(std::move(key)) {}

void SaveFromBefore::File(const SavedAccount::Texts& records) {
  std::string json = "{";
  std::string names;
  for (const auto& [name, record] : records) {
    json += Format("\n\"{0}\":", name);
    json += record;
    json += ',';
    names += (names.empty() ? "\"" : ",\"") + name + "\"";
  }
  json += "\n\"#records\":[" + names + "]";
  const std::string text = Sealed(json, ",\n", "\n}\n");
  for (const char* suffix : {".json", ".json.bak"}) WriteFile(folder_ / (key_ + suffix), text);
}

void SaveFromBefore::Line(std::string_view changes, std::string_view what) {
  const std::string line = Sealed(Format("{{\"#line\":{0},", ++lines_) + std::string(changes), ",", "}") + "\n";
  journal_ += line + line;
  WriteFile(folder_ / (key_ + ".log"), journal_);
  const std::string mark = records::Encode(JournalMark{.line = lines_, .what = std::string(what)});
  // The mark's closing brace is cut off so that the digest can follow as its last member.
  marks_ += Sealed(mark.substr(0, mark.size() - 1), ",", "}") + "\n";
  WriteFile(folder_ / (key_ + ".marks"), marks_);
}

}  // namespace kest::server
