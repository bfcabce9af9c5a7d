/*
 * Opens libcurl, libarchive and libcrypto at run time and fills one table of function pointers per
 * library. Each load function works inside the initialiser of a function-local static, which C++
 * runs once even when threads race, so later calls copy the stored result, be it a table pointer
 * or an error.
 */
#include "selfupdate/dynlib.hpp"

// One name serves as both the table member and the symbol to look up, so the two cannot drift
// apart.
#define BIND(loader, table, name) (loader).Bind((table).name, #name)

namespace relvet::selfupdate::dynlib {
namespace {

// Reads the loader's status once, after the BIND lines. The table must have static storage,
// because its address is handed out.
template <class Table>
Result<const Table*> Finish(Loader& loader, const Table& table) {
  if (auto ok = loader.Status(); !ok) return std::unexpected(ok.error());
  return &table;
}

}  // namespace

Result<const Curl*> LoadCurl() {
  static const Result<const Curl*> kLoaded = []() -> Result<const Curl*> {
    static Curl lib;
    // The number in the soname stands for an ABI, which has to agree with the headers that the
    // pointer types come from.
    Loader l("libcurl.so.4");
    BIND(l, lib, curl_global_init);
    BIND(l, lib, curl_url);
    BIND(l, lib, curl_url_cleanup);
    BIND(l, lib, curl_url_set);
    BIND(l, lib, curl_url_get);
    BIND(l, lib, curl_url_strerror);
    BIND(l, lib, curl_free);
    BIND(l, lib, curl_easy_init);
    BIND(l, lib, curl_easy_cleanup);
    BIND(l, lib, curl_easy_setopt);
    BIND(l, lib, curl_easy_perform);
    BIND(l, lib, curl_easy_getinfo);
    BIND(l, lib, curl_easy_strerror);
    BIND(l, lib, curl_slist_append);
    BIND(l, lib, curl_slist_free_all);
    auto table = Finish(l, lib);
    // Needs the resolved table, and runs before the pointer is handed out so that no caller uses
    // libcurl ahead of its global set-up.
    if (table) lib.curl_global_init(CURL_GLOBAL_DEFAULT);
    return table;
  }();
  return kLoaded;
}

Result<const Archive*> LoadArchive() {
  static const Result<const Archive*> kLoaded = []() -> Result<const Archive*> {
    static Archive lib;
    Loader l("libarchive.so.13");
    BIND(l, lib, archive_read_new);
    BIND(l, lib, archive_read_free);
    BIND(l, lib, archive_read_support_filter_gzip);
    BIND(l, lib, archive_read_support_format_tar);
    BIND(l, lib, archive_read_support_format_zip);
    BIND(l, lib, archive_read_open_memory);
    BIND(l, lib, archive_read_next_header);
    BIND(l, lib, archive_read_data);
    BIND(l, lib, archive_error_string);
    BIND(l, lib, archive_entry_pathname);
    BIND(l, lib, archive_entry_filetype);
    return Finish(l, lib);
  }();
  return kLoaded;
}

Result<const Crypto*> LoadCrypto() {
  static const Result<const Crypto*> kLoaded = []() -> Result<const Crypto*> {
    static Crypto lib;
    Loader l("libcrypto.so.3");
    BIND(l, lib, EVP_MD_CTX_new);
    BIND(l, lib, EVP_MD_CTX_free);
    BIND(l, lib, EVP_DigestInit_ex);
    BIND(l, lib, EVP_DigestUpdate);
    BIND(l, lib, EVP_DigestFinal_ex);
    BIND(l, lib, EVP_sha256);
    return Finish(l, lib);
  }();
  return kLoaded;
}

}  // namespace relvet::selfupdate::dynlib
