# The browser build's libraries and link settings. scripts/web.sh builds SDL2, SDL2_image (PNG),
# SDL2_ttf (FreeType), libpng, zlib (which the engine uses too) and SQLite for WebAssembly into its
# cache and passes that folder as DECANT_WEB_DEPS; nlohmann-json is the host's header-only copy.
set(DECANT_WEB_DEPS "" CACHE PATH "Folder with the WebAssembly builds of the libraries (scripts/web.sh)")
if(NOT DECANT_WEB_DEPS OR NOT EXISTS "${DECANT_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "The web build needs its libraries: run bash scripts/web.sh, which builds them "
                      "into its cache and passes -DDECANT_WEB_DEPS=that folder.")
endif()
set(DECANT_WEB_FLAGS -pthread)
add_compile_options(${DECANT_WEB_FLAGS})
add_link_options(${DECANT_WEB_FLAGS})

function(decant_web_import name lib)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${DECANT_WEB_DEPS}/include;${DECANT_WEB_DEPS}/include/SDL2"
    INTERFACE_LINK_LIBRARIES "${ARGN};${DECANT_WEB_DEPS}/lib/${lib}")
endfunction()
decant_web_import(SDL2::SDL2 libSDL2.a)
decant_web_import(SDL2_image::SDL2_image libSDL2_image.a "${DECANT_WEB_DEPS}/lib/libpng16.a;${DECANT_WEB_DEPS}/lib/libz.a")
decant_web_import(SDL2_ttf::SDL2_ttf libSDL2_ttf.a "${DECANT_WEB_DEPS}/lib/libfreetype.a;${DECANT_WEB_DEPS}/lib/libz.a")
decant_web_import(SQLite::SQLite3 libsqlite3.a)
decant_web_import(ZLIB::ZLIB libz.a)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${DECANT_WEB_DEPS}/json/include")
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

# Browser services the engine reaches: fetch for downloads, IndexedDB for the data folder.
add_library(decant_web_platform INTERFACE)
target_link_options(decant_web_platform INTERFACE -sFETCH=1 -lidbfs.js)

# The page: the game, its packaged assets, and the files that make it an installable app.
function(decant_web_app target)
  set_target_properties(${target} PROPERTIES SUFFIX ".html")
  # Each thread is a browser worker made when the page starts, a few megabytes each. The game's own work
  # shares one thread (WorkerPool::Shared: the start's art, the scene read ahead, pictures, the solver,
  # the daily puzzle, the music). A thread beyond the pool would wait for a worker made on the spot,
  # which only comes once the page's thread is free; nothing on the page's thread waits for one.
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sMAXIMUM_MEMORY=1073741824
    -sPTHREAD_POOL_SIZE=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sTOTAL_STACK=4194304
    # WebGL 2 has everything SDL's renderer draws with; the runtime's switching on of every extension
    # the browser offers cost time before the first frame and memory for nothing.
    -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
    -sEXIT_RUNTIME=0 -sMINIFY_HTML=0 -sENVIRONMENT=web,worker
    # SDL's browser audio calls the runtime's dynCall; its "$" name cannot pass through the build's
    # shell quoting, so it comes from a response file.
    "@${CMAKE_SOURCE_DIR}/web/link-flags.rsp"
    "--shell-file=${CMAKE_SOURCE_DIR}/web/shell.html"
    "--pre-js=${CMAKE_SOURCE_DIR}/web/audio.js"  # the page's sound: its audio worklet
    "--preload-file=${CMAKE_BINARY_DIR}/assets@/assets"
    "--exclude-file=${CMAKE_BINARY_DIR}/assets/Levels")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/shell.html")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/audio.js")
  # The level library goes in as one pack (web/levelpack.mjs) in place of its few thousand files.
  find_program(DECANT_NODE node REQUIRED)
  set(pack "${CMAKE_BINARY_DIR}/assets/Levels.pack")
  file(GLOB level_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/Levels/*.txt")
  add_custom_command(OUTPUT "${pack}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/assets"
    COMMAND ${DECANT_NODE} "${CMAKE_SOURCE_DIR}/web/levelpack.mjs" "${CMAKE_SOURCE_DIR}/assets/Levels" "${pack}"
    DEPENDS ${level_files} "${CMAKE_SOURCE_DIR}/web/levelpack.mjs"
    COMMENT "Packing the level library")
  add_custom_target(decant_level_pack DEPENDS "${pack}")
  add_dependencies(${target} decant_level_pack)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${pack}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/web/manifest.webmanifest ${CMAKE_BINARY_DIR}/
    COMMENT "Copying the web app files")
endfunction()
