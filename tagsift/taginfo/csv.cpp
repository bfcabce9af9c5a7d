/*
 * Splits CSV text into records, one per call to Read, without copying the input; the text behind
 * the view must outlive the reader. ReadLine cuts off physical lines and unifies their ends, and
 * Read parses fields from them, fetching more lines while a quoted field is open. The position,
 * line count and expected field count carry over between calls, so the first record read sets the
 * width for the rest.
 */
#include "tagsift/taginfo/csv.hpp"

#include <fmt/format.h>

namespace tagsift::taginfo {
namespace {

constexpr std::string_view kBareQuote = "bare \" in non-quoted-field";
constexpr std::string_view kQuote = "extraneous or missing \" in quoted-field";

std::size_t LengthNL(std::string_view s) { return !s.empty() && s.back() == '\n' ? 1 : 0; }

// The record's first line is named only when the error lies on a later one, as happens inside a
// field that spans lines.
std::string ParseError(int start, int line, std::size_t col, std::string_view what) {
  if (start != line) {
    return fmt::format("record on line {}; parse error on line {}, column {}: {}", start, line, col,
                       what);
  }
  return fmt::format("parse error on line {}, column {}: {}", line, col, what);
}

}  // namespace

bool CSVReader::ReadLine(std::string* line) {
  if (pos_ >= data_.size()) return false;
  const std::size_t nl = data_.find('\n', pos_);
  const std::size_t end = nl == std::string_view::npos ? data_.size() : nl + 1;
  line->assign(data_.substr(pos_, end - pos_));
  pos_ = end;
  ++line_;
  // The last line may lack a line feed; a carriage return at its end is dropped all the same.
  if (nl == std::string_view::npos) {
    if (!line->empty() && line->back() == '\r') line->pop_back();
  } else if (line->size() >= 2 && (*line)[line->size() - 2] == '\r') {
    line->erase(line->size() - 2, 1);
  }
  return true;
}

CSVReader::Status CSVReader::Read(std::vector<std::string>* record, std::string* error) {
  record->clear();
  std::string buf;
  bool more = false;
  do {
    // A line holding only its line end has size 1 and LengthNL 1, so it is skipped; the end of
    // input stops the loop through more.
    more = ReadLine(&buf);
  } while (more && buf.size() == LengthNL(buf));  // empty lines
  if (!more) return Status::End;

  // Taken after the skipping, so messages name the line where the record really begins.
  const int start = line_;
  std::string_view line = buf;
  std::size_t col = 1;
  std::string pending;  // a quoted field may continue over several lines
  bool endOfRecord = false;
  while (!endOfRecord) {
    // An empty rest belongs here too: after the comma of "a," at the end of input it yields a
    // last, empty field.
    if (line.empty() || line[0] != '"') {
      const std::size_t comma = line.find(',');
      std::string_view field = comma == std::string_view::npos
                                   ? line.substr(0, line.size() - LengthNL(line))
                                   : line.substr(0, comma);
      if (const std::size_t q = field.find('"'); q != std::string_view::npos) {
        *error = ParseError(start, line_, col + q, kBareQuote);
        return Status::Error;
      }
      record->emplace_back(field);
      if (comma == std::string_view::npos) break;  // last field
      line.remove_prefix(comma + 1);
      col += comma + 1;
      continue;
    }
    // Quoted field.
    line.remove_prefix(1);
    col += 1;
    std::string field;
    bool done = false;
    while (!done) {
      const std::size_t q = line.find('"');
      if (q != std::string_view::npos) {
        field.append(line.substr(0, q));
        line.remove_prefix(q + 1);
        col += q + 1;
        // After a quote there are four cases: a second quote stands for one literal quote, a comma
        // ends the field, a line end or the end of input ends the record, and anything else is an
        // error. The error column is col - 1, the quote itself: in "a"b that is column 3.
        if (!line.empty() && line[0] == '"') {
          field += '"';
          line.remove_prefix(1);
          col += 1;
        } else if (!line.empty() && line[0] == ',') {
          line.remove_prefix(1);
          col += 1;
          record->push_back(std::move(field));
          done = true;  // next field
        } else if (LengthNL(line) == line.size()) {
          record->push_back(std::move(field));
          done = true;
          endOfRecord = true;
        } else {
          *error = ParseError(start, line_, col - 1, kQuote);
          return Status::Error;
        }
      } else if (!line.empty()) {
        // The line end is appended as well, so a break inside quotes stays in the value, as a
        // plain line feed.
        field.append(line);
        col += line.size();
        // The field goes on in the next line; pending keeps that line alive.
        if (!ReadLine(&pending)) {
          *error = ParseError(start, line_, col, kQuote);
          return Status::Error;
        }
        buf.swap(pending);
        // The view must be pointed at the swapped buffer before it is read again.
        line = buf;
        col = 1;
      } else {
        *error = ParseError(start, line_, col, kQuote);
        return Status::Error;
      }
    }
  }
  if (fields_ == 0) {
    fields_ = record->size();
  } else if (record->size() != fields_) {
    *error = fmt::format("record on line {}: wrong number of fields", start);
    return Status::Error;
  }
  return Status::Record;
}

}  // namespace tagsift::taginfo
