/*
 * Builds archives in memory by giving libarchive a write callback that appends to a string. Build
 * handles both formats, and MakeTarGz and MakeZip only choose between them. ChecksumsFor makes a
 * digest list from file contents.
 */
#include "archive_builder.hpp"

#include <memory>
#include <stdexcept>

#include <archive.h>
#include <archive_entry.h>

#include "selfupdate/digest.hpp"

namespace relvet::testing {
namespace {

// Lets unique_ptr free the writer when Build returns or throws.
struct WriterDeleter {
  void operator()(archive* a) const { archive_write_free(a); }
};

la_ssize_t AppendTo(archive*, void* out, const void* data, size_t n) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(data), n);
  // Returning n tells libarchive that the whole block was taken.
  return static_cast<la_ssize_t>(n);
}

std::string Build(const std::vector<Member>& members, bool zip) {
  std::unique_ptr<archive, WriterDeleter> holder(archive_write_new());
  archive* a = holder.get();
  if (zip) {
    archive_write_set_format_zip(a);
  } else {
    archive_write_set_format_pax_restricted(a);
    archive_write_add_filter_gzip(a);
  }
  // A last block size of 1 turns off padding, so the output ends with the archive's own final
  // byte.
  archive_write_set_bytes_in_last_block(a, 1);
  std::string out;
  if (archive_write_open(a, &out, nullptr, AppendTo, nullptr) != ARCHIVE_OK) {
    throw std::runtime_error(archive_error_string(a));
  }
  for (const Member& m : members) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, m.Path.c_str());
    archive_entry_set_filetype(e, m.Directory ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(e, 0755);
    // The size must be known before the header is written, because tar stores it ahead of the
    // data.
    archive_entry_set_size(e, m.Directory ? 0 : static_cast<la_int64_t>(m.Content.size()));
    if (archive_write_header(a, e) != ARCHIVE_OK) {
      throw std::runtime_error(archive_error_string(a));
    }
    if (!m.Directory && !m.Content.empty()) {
      archive_write_data(a, m.Content.data(), m.Content.size());
    }
    archive_entry_free(e);
  }
  // Closing writes the end of the archive into out, so it has to come before the return.
  archive_write_close(a);
  return out;
}

}  // namespace

std::string MakeTarGz(const std::vector<Member>& members) { return Build(members, false); }
std::string MakeZip(const std::vector<Member>& members) { return Build(members, true); }

std::string ChecksumsFor(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string out;
  for (const auto& [name, content] : files) {
    out += *selfupdate::Sha256Hex(content) + "  " + name + "\n";
  }
  return out;
}

}  // namespace relvet::testing
