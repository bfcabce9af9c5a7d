#pragma once
// A CSV reader: fields separated by commas, optionally in double quotes (a quote inside
// written twice, line ends allowed inside), records ending with LF or CR LF, empty lines
// skipped, blanks kept. Every record must have as many fields as the first one.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tagsift::taginfo {

class CSVReader {
 public:
  enum class Status { Record, End, Error };

  explicit CSVReader(std::string_view data) : data_(data) {}

  // Reads the next record into *record; on Error, *error holds a message such as
  // "record on line 3: wrong number of fields".
  Status Read(std::vector<std::string>* record, std::string* error);

 private:
  // The next line with its "\n" (CR LF read as LF); false at end of input.
  bool ReadLine(std::string* line);

  std::string_view data_;
  std::size_t pos_ = 0;
  int line_ = 0;
  std::size_t fields_ = 0;
};

}  // namespace tagsift::taginfo
