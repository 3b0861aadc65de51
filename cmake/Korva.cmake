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

# korva_library(<target> SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# The include root is src/, so headers are included as "platform/db/Query.h".
function(korva_library target)
  cmake_parse_arguments(K "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${target} SHARED ${K_SOURCES})
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src>
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
  target_compile_options(${target} PRIVATE ${KORVA_WARNINGS})
  target_link_libraries(${target} PUBLIC ${K_PUBLIC_DEPS} PRIVATE ${K_PRIVATE_DEPS})
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET default)
  install(TARGETS ${target} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/korva)
endfunction()
