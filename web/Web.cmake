# The browser (WebAssembly) build, configured by scripts/web.sh under
# emcmake with CMAKE_PREFIX_PATH at the wasm dependencies it built (SDL2,
# SDL2_ttf, freetype, Box2D, and copies of the header-only libraries).
# Included from the top-level CMakeLists.txt before any dependency is found.

set(ZARNOCK_TESTS OFF CACHE BOOL "Build the test suites" FORCE)
set(ZARNOCK_BENCH OFF CACHE BOOL "Build the benchmarks" FORCE)
set(ZARNOCK_WEB_DIR ${CMAKE_CURRENT_LIST_DIR})

# Content errors are exceptions: catching them must work in wasm too. With
# wasm's own exception handling, not emcc's JavaScript emulation: a call
# that may throw is a plain call rather than a trip through a JavaScript
# trampoline, which makes the code smaller and faster. The dependencies'
# C++ is built the same way (scripts/web.sh).
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

# Standard libraries that keep coroutines under <experimental/coroutine>
# get a <coroutine> of ours; nothing else sees that folder.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS -std=c++20)
check_cxx_source_compiles("#include <coroutine>\nint main() { return 0; }" ZARNOCK_HAS_COROUTINE_HEADER)
unset(CMAKE_REQUIRED_FLAGS)
if(NOT ZARNOCK_HAS_COROUTINE_HEADER)
  include_directories(BEFORE SYSTEM ${ZARNOCK_WEB_DIR}/compat)
  add_compile_options(-Wno-deprecated-experimental-coroutine)
endif()

# The wasm SDL2 and SDL2_ttf are static; give them the names the native
# build links.
find_package(SDL2 REQUIRED CONFIG)
if(NOT TARGET SDL2::SDL2)
  add_library(SDL2::SDL2 INTERFACE IMPORTED)
  target_link_libraries(SDL2::SDL2 INTERFACE SDL2::SDL2-static)
endif()
find_package(SDL2_ttf REQUIRED CONFIG)
if(NOT TARGET SDL2_ttf::SDL2_ttf)
  add_library(SDL2_ttf::SDL2_ttf INTERFACE IMPORTED)
  target_link_libraries(SDL2_ttf::SDL2_ttf INTERFACE SDL2_ttf::SDL2_ttf-static)
endif()
find_library(ZARNOCK_STB_LIBRARY stb REQUIRED)
find_path(ZARNOCK_STB_INCLUDE stb/stb_image_write.h REQUIRED)
add_library(stb STATIC IMPORTED)
set_target_properties(stb PROPERTIES IMPORTED_LOCATION ${ZARNOCK_STB_LIBRARY}
                                     INTERFACE_INCLUDE_DIRECTORIES ${ZARNOCK_STB_INCLUDE})

# The game for the browser (zarnock.html/.js/.wasm/.data beside the page's
# manifest, icon and service worker) and for node (zarnock-node.js, real
# files, for the headless tests). Called from app/CMakeLists.txt.
# The text font, preloaded where the native build finds it, cut down to the
# characters the game shows (web/SubsetFont.py, on Debian's fonttools): the
# content and the code's strings, so a changed text rebuilds it.
set(ZARNOCK_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
set(ZARNOCK_WEB_FONT ${CMAKE_BINARY_DIR}/web-font/DejaVuSans.ttf)
find_program(ZARNOCK_FONT_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(ZARNOCK_FONT_PYTHON NAMES python3 REQUIRED)
execute_process(COMMAND ${ZARNOCK_FONT_PYTHON} -c "import fontTools.subset" RESULT_VARIABLE no_fonttools OUTPUT_QUIET ERROR_QUIET)
if(no_fonttools)
  message(FATAL_ERROR "${ZARNOCK_FONT_PYTHON} has no fontTools: apt-get install python3-fonttools (scripts/web.sh does)")
endif()
set(ZARNOCK_TEXT_DIRS ${ZARNOCK_SOURCE_ROOT}/content ${ZARNOCK_SOURCE_ROOT}/game ${ZARNOCK_SOURCE_ROOT}/app
    ${ZARNOCK_SOURCE_ROOT}/platform/ui ${ZARNOCK_SOURCE_ROOT}/vantrel)
set(text_globs "")
foreach(d ${ZARNOCK_TEXT_DIRS})
  list(APPEND text_globs ${d}/*.json ${d}/*.cpp ${d}/*.h)
endforeach()
file(GLOB_RECURSE ZARNOCK_TEXT_FILES CONFIGURE_DEPENDS ${text_globs})
add_custom_command(OUTPUT ${ZARNOCK_WEB_FONT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/web-font
  COMMAND ${ZARNOCK_FONT_PYTHON} ${ZARNOCK_WEB_DIR}/SubsetFont.py ${ZARNOCK_FONT} ${ZARNOCK_WEB_FONT} ${ZARNOCK_TEXT_DIRS}
  DEPENDS ${ZARNOCK_WEB_DIR}/SubsetFont.py ${ZARNOCK_FONT} ${ZARNOCK_TEXT_FILES}
  COMMENT "Cutting the web font down to the game's characters" VERBATIM)
add_custom_target(zarnock_web_font DEPENDS ${ZARNOCK_WEB_FONT})

function(zarnock_web_executables sources)
  set(common -sALLOW_MEMORY_GROWTH=1 -sUSE_SDL=0
      --js-library ${ZARNOCK_WEB_DIR}/library.js -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=zarnock_sdl_audio_support)
  target_link_options(zarnock PRIVATE ${common} -sENVIRONMENT=web
    -sFORCE_FILESYSTEM=1 -lidbfs.js -sMINIFY_HTML=0 -sGL_PREINITIALIZED_CONTEXT=1
    "-sEXPORTED_RUNTIME_METHODS=['FS','ccall']"
    --shell-file ${ZARNOCK_WEB_DIR}/shell.html
    --pre-js ${ZARNOCK_WEB_DIR}/data.js
    "SHELL:--preload-file ${ZARNOCK_CONTENT_DIR}@/content"
    "SHELL:--preload-file ${ZARNOCK_WEB_FONT}@${ZARNOCK_FONT}")
  add_dependencies(zarnock zarnock_web_font)
  # The preloaded content is packed at link time: a changed file relinks.
  file(GLOB_RECURSE content_files CONFIGURE_DEPENDS ${ZARNOCK_CONTENT_DIR}/*)
  set_target_properties(zarnock PROPERTIES SUFFIX ".html"
    LINK_DEPENDS "${ZARNOCK_WEB_DIR}/shell.html;${ZARNOCK_WEB_DIR}/MinifyJs.js;${ZARNOCK_WEB_FONT};${ZARNOCK_WEB_DIR}/data.js;${ZARNOCK_WEB_DIR}/library.js;${content_files}")
  target_compile_definitions(zarnock PRIVATE ZARNOCK_WEB_BROWSER=1)

  add_executable(zarnock-node ${sources})
  target_link_libraries(zarnock-node PRIVATE zk_game vantrel zk_platform zk_backends zarnock_warnings)
  target_compile_definitions(zarnock-node PRIVATE
    ZARNOCK_VERSION="${PROJECT_VERSION}"
    ZARNOCK_DEFAULT_CONTENT="${ZARNOCK_CONTENT_DIR}")
  target_link_options(zarnock-node PRIVATE ${common} -sENVIRONMENT=node -sNODERAWFS=1
    -sWASM_ASYNC_COMPILATION=0 -sEXIT_RUNTIME=1)

  # The page's content version, made at build time from the folder it packs
  # (web/ContentVersionTool.cpp, under node): the page does not hash its
  # packed files at start-up (tens of milliseconds on a slow phone).
  add_executable(zarnock-content-version ${ZARNOCK_WEB_DIR}/ContentVersionTool.cpp ${ZARNOCK_SOURCE_ROOT}/app/ContentVersion.cpp)
  target_include_directories(zarnock-content-version PRIVATE ${ZARNOCK_SOURCE_ROOT})
  target_link_libraries(zarnock-content-version PRIVATE zarnock_warnings)
  target_link_options(zarnock-content-version PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sWASM_ASYNC_COMPILATION=0 -sEXIT_RUNTIME=1)
  set(version_dir ${CMAKE_BINARY_DIR}/web-content-version)
  # The list of the content's files too: a file removed changes the version.
  file(CONFIGURE OUTPUT ${version_dir}/content-files.txt CONTENT "${content_files}")
  find_program(ZARNOCK_NODE node REQUIRED)
  add_custom_command(OUTPUT ${version_dir}/ZarnockContentVersion.h
    COMMAND ${CMAKE_COMMAND} -E make_directory ${version_dir}
    COMMAND ${ZARNOCK_NODE} $<TARGET_FILE:zarnock-content-version> ${ZARNOCK_CONTENT_DIR} ${version_dir}/ZarnockContentVersion.h
    DEPENDS zarnock-content-version ${content_files} ${version_dir}/content-files.txt
    COMMENT "The page's content version" VERBATIM)
  target_sources(zarnock PRIVATE ${version_dir}/ZarnockContentVersion.h)
  target_include_directories(zarnock PRIVATE ${version_dir})
  target_compile_definitions(zarnock PRIVATE ZARNOCK_PACKED_CONTENT_VERSION=1)

  # Under node: the float text against the native bytes (tests/web/run.sh).
  add_executable(zarnock-float-check ${ZARNOCK_WEB_DIR}/FloatCheck.cpp ${ZARNOCK_SOURCE_ROOT}/vantrel/FloatText.cpp)
  target_include_directories(zarnock-float-check PRIVATE ${ZARNOCK_SOURCE_ROOT})
  target_link_libraries(zarnock-float-check PRIVATE zarnock_warnings)
  target_link_options(zarnock-float-check PRIVATE -sENVIRONMENT=node -sWASM_ASYNC_COMPILATION=0 -sEXIT_RUNTIME=1)

  # The page's other files: manifest, icon, service worker (stamped with the
  # build so a new build replaces the cached one).
  foreach(f manifest.webmanifest icon.svg icon-192.png icon-512.png)
    configure_file(${ZARNOCK_WEB_DIR}/${f} ${CMAKE_BINARY_DIR}/app/${f} COPYONLY)
  endforeach()
  # The runtime script's local names shortened (web/MinifyJs.js) before
  # its size and hash go into the page and the service worker.
  add_custom_command(TARGET zarnock POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
            ${ZARNOCK_NODE} ${ZARNOCK_WEB_DIR}/MinifyJs.js $<TARGET_FILE_DIR:zarnock>/zarnock.js
    COMMAND ${CMAKE_COMMAND} -DIN=${ZARNOCK_WEB_DIR}/sw.js -DOUT=$<TARGET_FILE_DIR:zarnock>/sw.js
            -DDIR=$<TARGET_FILE_DIR:zarnock> -P ${ZARNOCK_WEB_DIR}/StampWorker.cmake
    VERBATIM)
endfunction()
