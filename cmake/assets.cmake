# The web client (web-dist/) compressed with Brotli and linked into one target.
set(ORVANE_ASSETS_TARGET orvane_core)

# The file list is re-globbed at every build, so a rebuilt web-dist with new hashed names
# is picked up without a manual reconfigure; any changed file re-runs the generator.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
file(GLOB_RECURSE ORVANE_WEB_DIST_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web-dist/*)
set(ORVANE_ASSETS_OUT ${CMAKE_BINARY_DIR}/generated/assets)
set(ORVANE_ASSETS_SOURCES ${ORVANE_ASSETS_OUT}/embedded_assets.S ${ORVANE_ASSETS_OUT}/embedded_assets_table.cpp)
# The list itself is a dependency too, so a file that only disappears still re-embeds.
string(REPLACE ";" "\n" ORVANE_WEB_DIST_LIST "${ORVANE_WEB_DIST_FILES}")
file(CONFIGURE OUTPUT ${ORVANE_ASSETS_OUT}/file-list.txt CONTENT "${ORVANE_WEB_DIST_LIST}\n")
# The generator rewrites a source only when its text changes, and the stamp, not the sources,
# is what the rule promises: a web-dist rewritten with equal content recompiles and relinks
# nothing. The rule sits in a target of its own so that Make, like Ninja, compares the
# sources' own times when it builds the target that compiles them.
add_custom_command(
  OUTPUT ${ORVANE_ASSETS_OUT}/embedded.stamp
  BYPRODUCTS ${ORVANE_ASSETS_SOURCES}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/gen-embedded-assets.py
          ${CMAKE_SOURCE_DIR}/web-dist ${ORVANE_ASSETS_OUT}
  COMMAND ${CMAKE_COMMAND} -E touch ${ORVANE_ASSETS_OUT}/embedded.stamp
  DEPENDS ${ORVANE_WEB_DIST_FILES} ${ORVANE_ASSETS_OUT}/file-list.txt ${CMAKE_SOURCE_DIR}/tools/gen-embedded-assets.py
  COMMENT "Embedding web-dist"
  VERBATIM)
add_custom_target(orvane_embedded_assets DEPENDS ${ORVANE_ASSETS_OUT}/embedded.stamp)
add_dependencies(${ORVANE_ASSETS_TARGET} orvane_embedded_assets)
target_sources(${ORVANE_ASSETS_TARGET} PRIVATE ${ORVANE_ASSETS_SOURCES})
