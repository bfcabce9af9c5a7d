#pragma once
// libcurl, libarchive and libcrypto are opened on first use instead of at start-up: linking
// them pulls in some forty more shared libraries, which every run (even `version`) would pay
// for in the dynamic loader. The headers serve for types and constants only; every call goes
// through the pointers below, whose types are taken from the headers' own declarations.
#include <string>

#include <archive.h>
#include <archive_entry.h>
#include <curl/curl.h>
#include <openssl/evp.h>

#include "process/dynlib.hpp"
#include "support/error.hpp"

namespace relvet::selfupdate::dynlib {

#define RELVET_DYNFN(name) decltype(&::name) name = nullptr

struct Curl {
  RELVET_DYNFN(curl_global_init);
  RELVET_DYNFN(curl_url);
  RELVET_DYNFN(curl_url_cleanup);
  RELVET_DYNFN(curl_url_set);
  RELVET_DYNFN(curl_url_get);
  RELVET_DYNFN(curl_url_strerror);
  RELVET_DYNFN(curl_free);
  RELVET_DYNFN(curl_easy_init);
  RELVET_DYNFN(curl_easy_cleanup);
  RELVET_DYNFN(curl_easy_setopt);
  RELVET_DYNFN(curl_easy_perform);
  RELVET_DYNFN(curl_easy_getinfo);
  RELVET_DYNFN(curl_easy_strerror);
  RELVET_DYNFN(curl_slist_append);
  RELVET_DYNFN(curl_slist_free_all);
};

struct Archive {
  RELVET_DYNFN(archive_read_new);
  RELVET_DYNFN(archive_read_free);
  RELVET_DYNFN(archive_read_support_filter_gzip);
  RELVET_DYNFN(archive_read_support_format_tar);
  RELVET_DYNFN(archive_read_support_format_zip);
  RELVET_DYNFN(archive_read_open_memory);
  RELVET_DYNFN(archive_read_next_header);
  RELVET_DYNFN(archive_read_data);
  RELVET_DYNFN(archive_error_string);
  RELVET_DYNFN(archive_entry_pathname);
  RELVET_DYNFN(archive_entry_filetype);
};

struct Crypto {
  RELVET_DYNFN(EVP_MD_CTX_new);
  RELVET_DYNFN(EVP_MD_CTX_free);
  RELVET_DYNFN(EVP_DigestInit_ex);
  RELVET_DYNFN(EVP_DigestUpdate);
  RELVET_DYNFN(EVP_DigestFinal_ex);
  RELVET_DYNFN(EVP_sha256);
};

#undef RELVET_DYNFN

// Each library is loaded and resolved once per process (thread-safe) and never unloaded;
// later calls return the same table or the same error, "cannot load <soname>: <reason>".
// libcurl's global set-up runs right after it is loaded.
Result<const Curl*> LoadCurl();
Result<const Archive*> LoadArchive();
Result<const Crypto*> LoadCrypto();

using process::Loader;

}  // namespace relvet::selfupdate::dynlib
