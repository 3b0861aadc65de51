# One shared library per source folder. Dependencies are given explicitly and only
# downwards, so an include that points the wrong way fails to build.

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}/korva;$ORIGIN")
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)

set(KORVA_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)

if(KORVA_SANITIZE)
  # fuzzer-no-link gives the fuzz targets coverage of the libraries they call.
  add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# korva_include_root(<target> <spelling> <source folder> [<spelling> <source folder>]...)
# Gives <target> an include root of its own, build/include/<target>/, in which each <spelling>
# ("platform/db") is a link to its source folder. The root is PUBLIC, so a target sees its own
# headers and those of the targets it links, and no others.
function(korva_include_root target)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs spelling source)
    get_filename_component(parent ${root}/${spelling} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${source} ${root}/${spelling} SYMBOLIC)
  endwhile()
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
endfunction()

# korva_library(<target> SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# Headers are included as "platform/db/Query.h": the folder's path below src/, or below the
# project for host/ and server/.
function(korva_library target)
  cmake_parse_arguments(K "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${target} SHARED ${K_SOURCES})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "^src/" "" spelling ${folder})
  korva_include_root(${target} ${spelling} ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${KORVA_WARNINGS})
  target_link_libraries(${target} PUBLIC ${K_PUBLIC_DEPS} PRIVATE ${K_PRIVATE_DEPS})
  # Every symbol a library uses must come from a library it names, so a missing dependency
  # fails at its own link and not when a host loads it. Not with the sanitizers: clang links
  # their runtime into the executable only, so every library would miss the __asan_* symbols.
  if(NOT KORVA_SANITIZE)
    target_link_options(${target} PRIVATE LINKER:-z,defs)
  endif()
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET default)
  install(TARGETS ${target} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/korva)
endfunction()
