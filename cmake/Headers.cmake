# relvet_export_headers(<target> <folder>): the headers of lib/<folder> (or of <dir> when
# given) are included as "<folder>/name.hpp", and only by what links <target>. Each library
# exports a folder of its own, a link in the build tree, never the whole lib/ folder, so an
# include of a library that is not a declared dependency does not compile.
function(relvet_export_headers target folder)
  if(ARGC GREATER 2)
    set(source ${ARGV2})
  else()
    set(source ${PROJECT_SOURCE_DIR}/lib/${folder})
  endif()
  set(root ${CMAKE_BINARY_DIR}/include/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${source} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()
