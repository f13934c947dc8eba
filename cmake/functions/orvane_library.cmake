# orvane_library(<name> FILES <pattern>...)
#
# A static library made of the files that the patterns (globs relative to the source root)
# match: its .cpp and .c files are compiled into it, and its .h files (with the .def lists they
# include) are the only headers it offers. They are offered through an include root of its own
# in the build tree, which holds links to just those headers at their usual paths (so every
# include still reads "src/host_base/app_state.h"). A target sees the headers of the libraries it
# links and no others: an include of a header from a layer it does not link fails with "No such
# file or directory".
set(ORVANE_LAYER_INCLUDES ${CMAKE_BINARY_DIR}/layers)

function(orvane_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FILES")
  get_property(owned GLOBAL PROPERTY ORVANE_OWNED_FILES)
  set(files)
  foreach(pattern IN LISTS arg_FILES)
    file(GLOB matched LIST_DIRECTORIES false CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${pattern})
    list(FILTER matched INCLUDE REGEX "\\.(h|def|c|cpp)$")
    if(NOT matched)
      message(FATAL_ERROR "orvane_library(${name}): ${pattern} matches no file")
    endif()
    list(APPEND files ${matched})
  endforeach()
  list(REMOVE_DUPLICATES files)
  foreach(file IN LISTS files)
    if(file IN_LIST owned)
      message(FATAL_ERROR "orvane_library(${name}): ${file} already belongs to another library")
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY ORVANE_OWNED_FILES ${files})

  set(sources ${files})
  list(FILTER sources INCLUDE REGEX "\\.(c|cpp)$")
  set(headers ${files})
  list(FILTER headers INCLUDE REGEX "\\.(h|def)$")

  set(root ${ORVANE_LAYER_INCLUDES}/${name})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  foreach(header IN LISTS headers)
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${header})
    get_filename_component(folder ${root}/${relative} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${header} ${root}/${relative} SYMBOLIC)
  endforeach()

  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${root})
endfunction()

# Fails the configuration when a file of src/ or native/ is in no library, so that a new file
# is never left out of the layers (test-hook files count only in test builds).
function(orvane_check_every_file_owned)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "EXCEPT")
  file(GLOB_RECURSE left LIST_DIRECTORIES false CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/src/* ${CMAKE_SOURCE_DIR}/native/*)
  list(FILTER left INCLUDE REGEX "\\.(h|def|c|cpp)$")
  if(NOT ORVANE_TEST_HOOKS)
    list(FILTER left EXCLUDE REGEX "/test_hooks/")
  endif()
  get_property(owned GLOBAL PROPERTY ORVANE_OWNED_FILES)
  foreach(file IN LISTS arg_EXCEPT owned)
    list(REMOVE_ITEM left ${CMAKE_SOURCE_DIR}/${file} ${file})
  endforeach()
  if(left)
    list(JOIN left "\n  " listed)
    message(FATAL_ERROR "These files belong to no library; add them to one in CMakeLists.txt:\n  ${listed}")
  endif()
endfunction()
