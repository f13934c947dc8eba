// Status and Result<T>: only an explicit success reads as one, and a failure's text is what the
// page has always received, whether it was named by its code or given as text.
#include "src/base/result.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane {
namespace {

TEST(Status, OnlyAnExplicitSuccessIsOne) {
  EXPECT_FALSE(Status().is_ok());
  EXPECT_TRUE(Status::ok().is_ok());
  EXPECT_FALSE(Status::failure(StatusCode::ok).is_ok()) << "a failure never turns into a success";
  EXPECT_FALSE(Result<int>().ok());
  EXPECT_FALSE(Result<int>(Status::ok()).ok()) << "no value, so no success";
  EXPECT_TRUE(Result<int>(0).ok());
  EXPECT_EQ(*Result<int>(7), 7);
}

TEST(Status, AFailureSaysItsTextWhetherNamedByCodeOrByText) {
  struct Case {
    Status status;
    StatusCode code;
    std::string text;
  };
  const Case cases[] = {
      {Status::failure(StatusCode::signed_out), StatusCode::signed_out, "signed_out"},
      {Status::failure(StatusCode::keychain_write_failed, "no collection"),
       StatusCode::keychain_write_failed, "keychain write failed"},
      {Status::failure("sign-in failed"), StatusCode::sign_in_failed, "sign-in failed"},
      {Status::failure("install failed: cannot unpack"), StatusCode::other,
       "install failed: cannot unpack"},
      {Status(), StatusCode::other, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.status.code(), c.code) << c.text;
    EXPECT_EQ(c.status.text(), c.text);
    EXPECT_EQ(Result<std::string>(c.status).error(), c.text);
  }
}

TEST(Status, TheTableMapsEachCodeToOneText) {
  EXPECT_EQ(failure_text(StatusCode::not_sealed_blob), "not a sealed blob");
  EXPECT_EQ(failure_code("not a sealed blob"), StatusCode::not_sealed_blob);
  EXPECT_EQ(failure_text(StatusCode::ok), "");
  EXPECT_EQ(failure_text(StatusCode::other), "");
  EXPECT_EQ(failure_code("no such text"), std::nullopt);
}

}  // namespace
}  // namespace orvane
