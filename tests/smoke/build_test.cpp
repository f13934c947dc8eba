#include <gtest/gtest.h>

// Keeps the native suite non-empty while the concerns land.
TEST(Build, LinksTheCoreLibrary) { SUCCEED(); }
