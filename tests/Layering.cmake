# The layering check (CTest "Layering"): SDL and Box2D stay behind the
# engine layer, and each layer includes only what it may.
#   - SDL headers are included only under platform/backends/ (and by the
#     backends' own tests under tests/platform/backends/).
#   - Box2D headers are included only by the engine's sources
#     (platform/**.cpp; no header, so no engine header hands Box2D on), by
#     the physics world's private header (platform/physics/PhysicsInternal.h,
#     which only the physics sources include), by bench/PhysicsBench.cpp,
#     which measures the engine against raw Box2D, and by tests/box2d/, which
#     tests the project's Box2D build on its own.
#   - Backend headers (platform/backends/...) are included only by the
#     backends, tests and benchmarks (which may try a backend on its own):
#     the engine, the game, the library and the app reach backends by name.
#   - Game, library and app sources are compiled without SDL's or Box2D's
#     include folders (read from compile_commands.json when given).
#   - The layers' "never" rules: the engine's core never includes physics
#     (platform/core/ reaches the physics world through facilities and
#     hooks), the library never includes game code (vantrel/ includes no
#     game/ header), and gameplay never includes screens (game/gameplay/
#     includes no game/screens/ header: screens read gameplay, not back).
#   - Prefetching is the engine's: __builtin_prefetch appears only in
#     platform/core/Prefetch.h, and that header is included only under
#     platform/ (game code walks through the engine, which asks ahead).
# Run: cmake -DROOT=<source root> [-DCOMPILE_COMMANDS=<file>] -P Layering.cmake
if(NOT ROOT)
  message(FATAL_ERROR "Layering: ROOT is not set")
endif()

set(box2d_allowed "bench/PhysicsBench.cpp" "platform/physics/PhysicsInternal.h")
set(box2d_private_header "platform/physics/PhysicsInternal.h")
set(problems "")

file(GLOB tops RELATIVE ${ROOT} ${ROOT}/*)
foreach(top ${tops})
  if(NOT IS_DIRECTORY ${ROOT}/${top} OR top MATCHES "^(build|\\.|node_modules)")
    continue()
  endif()
  file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${top}/*.h ${ROOT}/${top}/*.hpp ${ROOT}/${top}/*.cpp
       ${ROOT}/${top}/*.cc ${ROOT}/${top}/*.inl)
  foreach(src ${sources})
    file(STRINGS ${ROOT}/${src} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    if(NOT src STREQUAL "platform/core/Prefetch.h")
      file(STRINGS ${ROOT}/${src} prefetches REGEX "__builtin_prefetch")
      if(prefetches)
        list(APPEND problems "${src}: calls __builtin_prefetch (prefetching is the engine's one helper, platform/core/Prefetch.h)")
      endif()
    endif()
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" header "${line}")
      set(backend_side FALSE)
      if(src MATCHES "^platform/backends/" OR src MATCHES "^tests/platform/backends/")
        set(backend_side TRUE)
      endif()
      if(header MATCHES "^(SDL2/)?SDL[A-Za-z0-9_]*\\.h$" AND NOT backend_side)
        list(APPEND problems "${src}: includes <${header}> (SDL belongs to platform/backends/)")
      elseif(header MATCHES "^box2d/")
        list(FIND box2d_allowed ${src} exempt)
        if(exempt EQUAL -1 AND NOT (src MATCHES "^platform/" AND src MATCHES "\\.cpp$")
           AND NOT src MATCHES "^tests/box2d/")
          list(APPEND problems "${src}: includes <${header}> (Box2D belongs to the engine's physics sources)")
        endif()
      elseif(header STREQUAL box2d_private_header AND NOT src MATCHES "^platform/physics/[^/]*\\.cpp$")
        list(APPEND problems "${src}: includes \"${header}\" (the physics world's private header, for the physics sources only)")
      elseif(src MATCHES "^platform/core/" AND header MATCHES "^platform/physics/")
        list(APPEND problems "${src}: includes \"${header}\" (the engine's core never includes physics)")
      elseif(src MATCHES "^vantrel/" AND header MATCHES "^game/")
        list(APPEND problems "${src}: includes \"${header}\" (the library never includes game code)")
      elseif(src MATCHES "^game/gameplay/" AND header MATCHES "^game/screens/")
        list(APPEND problems "${src}: includes \"${header}\" (gameplay never includes screens)")
      elseif(header STREQUAL "platform/core/Prefetch.h" AND NOT src MATCHES "^platform/")
        list(APPEND problems "${src}: includes \"${header}\" (prefetching is the engine's: see platform/core/Prefetch.h)")
      elseif(header MATCHES "^platform/backends/" AND NOT backend_side AND NOT src MATCHES "^(tests|bench)/")
        list(APPEND problems "${src}: includes \"${header}\" (backends are reached by name, see platform/core/Backends.h)")
      endif()
    endforeach()
  endforeach()
endforeach()

if(COMPILE_COMMANDS AND EXISTS ${COMPILE_COMMANDS})
  file(READ ${COMPILE_COMMANDS} json)
  string(JSON count LENGTH "${json}")
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON file GET "${json}" ${i} file)
      file(RELATIVE_PATH rel ${ROOT} ${file})
      if(NOT rel MATCHES "^(game|vantrel|app)/")
        continue()
      endif()
      string(JSON command GET "${json}" ${i} command)
      if(command MATCHES "[-/]I?[^ ]*(SDL2|box2d)")
        list(APPEND problems "${rel}: compiled with SDL's or Box2D's include folder")
      endif()
    endforeach()
  endif()
endif()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "Layering: a layer reaches where it must not:\n  ${text}")
endif()
message(STATUS "Layering: SDL and Box2D stay behind platform/, and every layer keeps to its own")
