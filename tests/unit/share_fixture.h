// A unit-test fixture for the generators: settings whose shares lie in a
// scratch folder and are served over one protocol.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "store/settings.h"
#include "unit/test_dir.h"

namespace brindle::fileserver {

class ShareFixture : public ::testing::Test {
 protected:
  // `served`: the share key that turns the protocol on ("SMB" or "NFS").
  explicit ShareFixture(std::string served) : served_(std::move(served)) {}

  // A share in the scratch folder, served, unless the values say otherwise.
  share& add(std::string name, Values values) {
    if (!values.contains("PATH")) values["PATH"] = dir.path();
    if (!values.contains(served_)) values[served_] = "yes";
    settings.shares.push_back(share{std::move(name), std::move(values)});
    return settings.shares.back();
  }
  // The same, named "s" and its place in the list.
  share& add(Values values) { return add("s" + std::to_string(settings.shares.size()), std::move(values)); }

  struct FirstError {
    const char* name;
    std::vector<Values> shares;
    std::string error;
  };
  // With only each case's shares, `generate` fails with the case's error.
  template <class Generate>
  void expectFirstErrors(const std::vector<FirstError>& cases, Generate generate) {
    for (const FirstError& c : cases) {
      SCOPED_TRACE(c.name);
      settings.shares.clear();
      for (const Values& v : c.shares) add(v);
      auto texts = generate(settings);
      ASSERT_FALSE(texts);
      EXPECT_EQ(texts.error().message(), c.error);
    }
  }

  TestDir dir;
  fsSettings settings;

 private:
  std::string served_;
};

}  // namespace brindle::fileserver
