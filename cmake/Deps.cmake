# Third-party libraries, all from Debian 12 packages (scripts/install-deps.sh).
# Several of them are only visible through pkg-config.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(nlohmann_json REQUIRED)

pkg_check_modules(ISAL REQUIRED IMPORTED_TARGET libisal)
pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
pkg_check_modules(UTF8PROC REQUIRED IMPORTED_TARGET libutf8proc)
# Preset files: libyaml, the YAML reference parser.
pkg_check_modules(YAML REQUIRED IMPORTED_TARGET yaml-0.1)
pkg_check_modules(PROFILER REQUIRED IMPORTED_TARGET libprofiler)
# The executable's allocator (same package): a cache per thread, so threads that allocate
# much and free what others made do not queue at a heap's lock.
pkg_check_modules(TCMALLOC REQUIRED IMPORTED_TARGET libtcmalloc_minimal)
# Self-update: HTTPS client, archive unpacking, SHA-256.
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(LIBARCHIVE REQUIRED IMPORTED_TARGET libarchive)
pkg_check_modules(LIBCRYPTO REQUIRED IMPORTED_TARGET libcrypto)
# The state file of check --state.
find_package(SQLite3 REQUIRED)

if(RELVET_BUILD_TESTS)
  find_package(GTest REQUIRED)
  # A local HTTP service for the self-update tests.
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
if(RELVET_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
