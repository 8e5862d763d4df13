/*
 * Drives localNetworks through string streams and failing stream buffers: the filter cases, the
 * line length limit at its boundary, and the read and write error messages.
 */
#include "host/local_networks.h"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>

namespace brindle::fileserver {

namespace {

TEST(LocalNetworks, Filter) {
  struct Case {
    const char* name;
    std::string input, output;
  };
  const std::vector<Case> cases = {
      {"host bits cleared",
       "2: eth0    inet 192.168.1.10/24 brd 192.168.1.255 scope global eth0\\       valid_lft forever\n",
       "192.168.1.0/24\n"},
      {"same network twice", "2: eth0 inet 10.1.2.3/16\n3: eth1 inet 10.1.9.9/16 scope global\n", "10.1.0.0/16\n"},
      {"sorted as text", "2: a inet 10.0.2.1/24\n3: b inet 10.0.10.1/24\n4: c inet 9.0.0.1/8", 
       "10.0.10.0/24\n10.0.2.0/24\n9.0.0.0/8\n"},
      {"container, bridge and tunnel interfaces",
       "2: docker0 inet 172.17.0.1/16\n3: br-1a2b inet 172.18.0.1/16\n4: veth9@if3 inet 10.9.0.1/24\n"
       "5: lxcbr0 inet 10.0.3.1/24\n6: wg0 inet 10.8.0.1/24\n7: bridge0 inet 10.7.0.1/24\n8: eth0 inet 10.6.0.1/24\n",
       "10.6.0.0/24\n10.7.0.0/24\n"},
      {"other lines ignored",
       "2: eth0 inet6 fd00::1/64\n2: eth0 inet\n3: eth1 link 10.0.0.1/8\n\n   \n3: eth1 inet fd00::1/64\n"
       "3: eth1 inet 10.0.0.1\n3: eth1 inet 10.0.0.1/33\n3: eth1 inet 010.0.0.1/8\n",
       ""},
      {"loopback passes the filter", "1: lo    inet 127.0.0.1/8 scope host lo\n", "127.0.0.0/8\n"},
      {"unicode white space separates fields", "2:\u00a0eth0\u2003inet\u3000192.168.5.5/23\n", "192.168.4.0/23\n"},
      {"empty input", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.input);
    std::ostringstream out;
    auto st = localNetworks(in, out);
    ASSERT_TRUE(st) << st.error().message();
    EXPECT_EQ(out.str(), c.output);
  }
}

TEST(LocalNetworks, LineLengthLimit) {
  const std::string prefix = "2: eth0 inet 10.0.0.1/8 ";
  // longest is exactly 65536 bytes, the largest line that passes, and its first four fields still
  // make an inet line.
  const std::string longest = prefix + std::string(65536 - prefix.size(), 'x');
  {
    std::istringstream in(longest + "\n3: eth1 inet 10.1.0.1/16\n");
    std::ostringstream out;
    ASSERT_TRUE(localNetworks(in, out));
    EXPECT_EQ(out.str(), "10.0.0.0/8\n10.1.0.0/16\n");
  }
  for (std::string tail : {"\n", ""}) {
    // One byte over the limit fails with or without a trailing newline. Nothing is written even
    // though the first line was valid, because the whole input is filtered before any output.
    std::istringstream in("3: eth1 inet 10.1.0.1/16\n" + longest + "y" + tail);
    std::ostringstream out;
    auto st = localNetworks(in, out);
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error().message(), "read local networks: line longer than 65536 bytes");
    EXPECT_EQ(out.str(), "");
  }
}

// A stream buffer that fails: reads after `good` bytes, or every write.
class FailingBuf : public std::streambuf {
 public:
  // The get area spans good_, so those bytes read normally; only the read after them reaches
  // underflow.
  explicit FailingBuf(std::string good = {}) : good_(std::move(good)) {
    setg(good_.data(), good_.data(), good_.data() + good_.size());
  }

 protected:
  // istream catches the exception from the buffer and sets badbit, which localNetworks reports as
  // an input error.
  int_type underflow() override { throw std::ios_base::failure("read failed"); }
  // No put area is ever set, so every write lands here and fails.
  int_type overflow(int_type) override { return traits_type::eof(); }

 private:
  std::string good_;
};

TEST(LocalNetworks, ReadAndWriteErrors) {
  {
    FailingBuf buf("2: eth0 inet 10.0.0.1/8\n");
    std::istream in(&buf);
    std::ostringstream out;
    auto st = localNetworks(in, out);
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error().message(), "read local networks: input error");
    EXPECT_EQ(out.str(), "");
  }
  {
    std::istringstream in("2: eth0 inet 10.0.0.1/8\n");
    FailingBuf buf;
    std::ostream out(&buf);
    auto st = localNetworks(in, out);
    ASSERT_FALSE(st);
    EXPECT_EQ(st.error().message(), "write local networks: output error");
  }
}

}  // namespace

}  // namespace brindle::fileserver
