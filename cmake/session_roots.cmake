# The service HTTP client trusts only the public roots in src/session/public_roots.pem; the
# file is compiled into the program so that no root can come from the machine at run time.
set(ORVANE_ROOTS_PEM ${CMAKE_SOURCE_DIR}/src/session/public_roots.pem)
set(ORVANE_ROOTS_CPP ${CMAKE_BINARY_DIR}/generated/session/public_roots_blob.cpp)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ORVANE_ROOTS_PEM})
file(READ ${ORVANE_ROOTS_PEM} ORVANE_ROOTS_TEXT)
file(CONFIGURE OUTPUT ${ORVANE_ROOTS_CPP} CONTENT [==[
// Generated from src/session/public_roots.pem by cmake/session_roots.cmake.
#include "src/session/public_roots.h"

namespace orvane {

std::string_view public_roots_pem() {
  static constexpr char kPem[] = R"PEM(@ORVANE_ROOTS_TEXT@)PEM";
  return {kPem, sizeof(kPem) - 1};
}

}  // namespace orvane
]==] @ONLY)
target_sources(orvane_session PRIVATE ${ORVANE_ROOTS_CPP})
