# Build identity for `relvet version` and `relvet update`.
# Release builds pass -DRELVET_VERSION=1.2.3 -DRELVET_BUILD_TIME=2024-05-01T10:00:00Z; other
# builds leave them empty and the program falls back to what is recorded here: the module
# version ("(devel)" for a plain checkout) and, in a git checkout, the commit and its time.
set(RELVET_VERSION "" CACHE STRING "Version reported by relvet (empty: derived from the build)")
set(RELVET_BUILD_TIME "" CACHE STRING "Build time reported by relvet")
set(RELVET_MODULE_VERSION "(devel)" CACHE STRING "Module version recorded for this build")

set(RELVET_VCS_REVISION "")
set(RELVET_VCS_TIME "")
find_package(Git QUIET)
if(GIT_FOUND)
  # Only a checkout of this very project counts, not an enclosing repository.
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-parse --show-toplevel
                  OUTPUT_VARIABLE relvet_git_top RESULT_VARIABLE relvet_git_rc
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(relvet_git_rc EQUAL 0)
    file(REAL_PATH "${relvet_git_top}" relvet_git_top)
    file(REAL_PATH "${PROJECT_SOURCE_DIR}" relvet_src_top)
  endif()
  if(relvet_git_rc EQUAL 0 AND relvet_git_top STREQUAL relvet_src_top)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-parse HEAD
                    OUTPUT_VARIABLE RELVET_VCS_REVISION RESULT_VARIABLE rc
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT rc EQUAL 0)
      set(RELVET_VCS_REVISION "")  # a repository without commits yet
    else()
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env TZ=UTC
                ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} log -1 --format=%cd
                --date=format-local:%Y-%m-%dT%H:%M:%SZ
        OUTPUT_VARIABLE RELVET_VCS_TIME OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
    # Record the new commit after each commit or checkout.
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR}
                            rev-parse --absolute-git-dir
                    OUTPUT_VARIABLE relvet_git_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(EXISTS "${relvet_git_dir}/logs/HEAD")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${relvet_git_dir}/logs/HEAD")
    endif()
  endif()
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/buildinfo_stamp.hpp.in
               ${CMAKE_CURRENT_BINARY_DIR}/generated/buildinfo_stamp.hpp @ONLY)
target_include_directories(relvet PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
