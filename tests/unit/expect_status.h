// For table-driven unit tests: a Status against the message a case wants.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "common/error.h"

namespace brindle::fileserver {

// `want` empty: success; otherwise a failure with exactly that message.
// `label` names the case in a failure.
inline void expectStatus(const Status& st, const std::string& want, const std::string& label) {
  if (want.empty()) {
    EXPECT_TRUE(st) << label << ": " << st.error().message();
  } else {
    ASSERT_FALSE(st) << label;
    EXPECT_EQ(st.error().message(), want) << label;
  }
}

}  // namespace brindle::fileserver
