# Every third-party library the build uses, under one set of target names for both
# platforms:
#   native (Linux): Debian's -dev packages, through find_package and pkg-config;
#   web (emscripten): the static libraries that scripts/web builds from Debian's source
#     packages into a cache (SALTO_WEB_DEPS), and Debian's header-only libraries linked
#     into that cache's include folder.
# Areas link these names only: salto::sdl2, salto::bullet, salto::gl (the OpenGL loader
# natively, WebGL 2 in the browser), salto::imgui (debug console builds), and the
# packages' own names for the rest (nlohmann_json::nlohmann_json, fmt::fmt, glm::glm,
# SQLite::SQLite3, CLI11::CLI11, Threads::Threads).

if(NOT EMSCRIPTEN)
  find_package(PkgConfig REQUIRED)
  find_package(nlohmann_json 3.11 REQUIRED)
  find_package(fmt REQUIRED)
  find_package(glm REQUIRED)
  find_package(SQLite3 REQUIRED)
  find_package(CLI11 REQUIRED)
  find_package(Threads REQUIRED)
  pkg_check_modules(SALTO_DEP_SDL2 REQUIRED IMPORTED_TARGET GLOBAL sdl2)
  pkg_check_modules(SALTO_DEP_BULLET REQUIRED IMPORTED_TARGET GLOBAL bullet)
  pkg_check_modules(SALTO_DEP_EPOXY REQUIRED IMPORTED_TARGET GLOBAL epoxy)
  pkg_check_modules(SALTO_DEP_IMGUI REQUIRED IMPORTED_TARGET GLOBAL imgui)
  add_library(salto::sdl2 ALIAS PkgConfig::SALTO_DEP_SDL2)
  add_library(salto::bullet ALIAS PkgConfig::SALTO_DEP_BULLET)
  add_library(salto::gl ALIAS PkgConfig::SALTO_DEP_EPOXY)
  add_library(salto::imgui INTERFACE IMPORTED GLOBAL)
  # The package's back ends include their headers without the imgui/ prefix.
  target_include_directories(salto::imgui INTERFACE /usr/include/imgui/backends)
  target_link_libraries(salto::imgui INTERFACE PkgConfig::SALTO_DEP_IMGUI)
  return()
endif()

set(SALTO_WEB_DEPS "$ENV{SALTO_WEB_DEPS}" CACHE PATH "Dependency cache of the web build (scripts/web makes it)")
if(NOT SALTO_WEB_DEPS OR NOT EXISTS "${SALTO_WEB_DEPS}/.complete")
  message(FATAL_ERROR "The web build needs the dependency cache that scripts/web builds; "
                      "run scripts/web (SALTO_WEB_DEPS='${SALTO_WEB_DEPS}' is not a finished cache)")
endif()

# One imported target per library, with its include folder and static archives.
function(salto_web_library name)
  cmake_parse_arguments(ARG "" "" "INCLUDES;LIBRARIES;DEFINITIONS;OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(includes)
  foreach(dir ${ARG_INCLUDES})
    list(APPEND includes "${SALTO_WEB_DEPS}/include/${dir}")
  endforeach()
  if(includes)
    target_include_directories(${name} SYSTEM INTERFACE ${includes})
  endif()
  set(archives)
  foreach(lib ${ARG_LIBRARIES})
    list(APPEND archives "${SALTO_WEB_DEPS}/lib/lib${lib}.a")
  endforeach()
  target_link_libraries(${name} INTERFACE ${archives})
  target_compile_definitions(${name} INTERFACE ${ARG_DEFINITIONS})
  target_link_options(${name} INTERFACE ${ARG_OPTIONS})
endfunction()

salto_web_library(nlohmann_json::nlohmann_json INCLUDES .)
salto_web_library(glm::glm INCLUDES .)
salto_web_library(CLI11::CLI11 INCLUDES .)
# fmt as headers only: no compiled fmt for the browser.
salto_web_library(fmt::fmt INCLUDES . DEFINITIONS FMT_HEADER_ONLY)
salto_web_library(SQLite::SQLite3 INCLUDES . LIBRARIES sqlite3)
salto_web_library(salto::bullet INCLUDES bullet LIBRARIES BulletDynamics BulletCollision LinearMath)
salto_web_library(salto::sdl2 INCLUDES SDL2 LIBRARIES SDL2)
salto_web_library(salto::gl OPTIONS -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
# Everything runs on the main thread; the browser build has no threads at all.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
# The debug console is compiled out of release builds, which is all the web build makes.
add_library(salto::imgui INTERFACE IMPORTED GLOBAL)
