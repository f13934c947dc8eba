# The web client (web-dist/) compressed with Brotli and linked into one target.
set(ORVANE_ASSETS_TARGET orvane_assets)

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(ORVANE_ASSETS_OUT ${CMAKE_BINARY_DIR}/generated/assets)
# Two fixed names, whatever web-dist holds: its hashed file names never reach CMake, so a web
# change re-embeds without configuring the tree again.
set(ORVANE_ASSETS_SOURCES ${ORVANE_ASSETS_OUT}/embedded_assets.S ${ORVANE_ASSETS_OUT}/embedded_assets_table.cpp)
# The generator runs at every build and reads web-dist itself; it rewrites a source only when
# its text changes, so the build compiles and relinks nothing for a web-dist of equal content
# (Ninja re-checks byproducts' times after the command).
add_custom_target(orvane_embedded_assets
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/gen-embedded-assets.py
          ${CMAKE_SOURCE_DIR}/web-dist ${ORVANE_ASSETS_OUT}
  BYPRODUCTS ${ORVANE_ASSETS_SOURCES}
  COMMENT "Embedding web-dist"
  VERBATIM)
add_dependencies(${ORVANE_ASSETS_TARGET} orvane_embedded_assets)
target_sources(${ORVANE_ASSETS_TARGET} PRIVATE ${ORVANE_ASSETS_SOURCES})
