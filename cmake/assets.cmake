# The web client (web-dist/) compressed with Brotli and linked into orvane_core.
# The file list is re-globbed at every build, so a rebuilt web-dist with new hashed names
# is picked up without a manual reconfigure; any changed file re-runs the generator.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
file(GLOB_RECURSE ORVANE_WEB_DIST_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web-dist/*)
set(ORVANE_ASSETS_OUT ${CMAKE_BINARY_DIR}/generated/assets)
# The list itself is a dependency too, so a file that only disappears still re-embeds.
string(REPLACE ";" "\n" ORVANE_WEB_DIST_LIST "${ORVANE_WEB_DIST_FILES}")
file(CONFIGURE OUTPUT ${ORVANE_ASSETS_OUT}/file-list.txt CONTENT "${ORVANE_WEB_DIST_LIST}\n")
add_custom_command(
  OUTPUT ${ORVANE_ASSETS_OUT}/embedded_assets.S ${ORVANE_ASSETS_OUT}/embedded_assets_table.cpp
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/gen-embedded-assets.py
          ${CMAKE_SOURCE_DIR}/web-dist ${ORVANE_ASSETS_OUT}
  DEPENDS ${ORVANE_WEB_DIST_FILES} ${ORVANE_ASSETS_OUT}/file-list.txt ${CMAKE_SOURCE_DIR}/tools/gen-embedded-assets.py
  COMMENT "Embedding web-dist"
  VERBATIM)
target_sources(orvane_core PRIVATE ${ORVANE_ASSETS_OUT}/embedded_assets.S ${ORVANE_ASSETS_OUT}/embedded_assets_table.cpp)
