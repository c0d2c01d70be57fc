// One X session for a whole test program: started before its first test, with DISPLAY and
// XDG_RUNTIME_DIR pointing at it, so that a backend made in the test process opens it.
#pragma once

#include <gtest/gtest.h>
// X headers define None, which gtest also names: they come after it.
#include <cstdlib>
#include <memory>

#include "tests/support/x_session.h"

namespace quindo::xtest {

class SessionEnvironment : public ::testing::Environment {
 public:
  SessionEnvironment(int width, int height) : width_(width), height_(height) {}

  void SetUp() override {
    session_ = std::make_unique<XSession>(width_, height_);
    ASSERT_TRUE(session_->ok()) << "Xvfb did not start";
    setenv("DISPLAY", session_->name().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", session_->directory().c_str(), 1);
  }
  void TearDown() override { session_.reset(); }

  // The session while the tests run; null before and after.
  XSession* session() const { return session_.get(); }

 private:
  int width_, height_;
  std::unique_ptr<XSession> session_;
};

// Registers the program's one session of `width` x `height` with gtest.
inline SessionEnvironment* AddSessionEnvironment(int width, int height) {
  return static_cast<SessionEnvironment*>(
      ::testing::AddGlobalTestEnvironment(new SessionEnvironment(width, height)));
}

}  // namespace quindo::xtest
