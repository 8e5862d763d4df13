// Field files: any bytes read without a crash and give only listed keys and
// values without forbidden characters; any map the writer accepts reads back
// identically.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "fuzz_check.h"
#include "store/field_file.h"
#include "store/settings.h"

using namespace brindle::fileserver;

namespace {

std::string scratchDir() {
  char name[] = "/dev/shm/brindle-fuzz.XXXXXX";
  return ::mkdtemp(name) ? name : "/tmp";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = scratchDir();
  static const int memfd = ::memfd_create("fields", 0);
  const std::string text(reinterpret_cast<const char*>(data), size);

  // The reader on the raw bytes.
  ::ftruncate(memfd, 0);
  ::pwrite(memfd, text.data(), text.size(), 0);
  auto read = readFields("/proc/self/fd/" + std::to_string(memfd), shareKeys);
  if (read) {
    for (const auto& [key, value] : *read) {
      check(isValidFieldValue(value), "a value read holds a forbidden character");
      bool listed = false;
      for (std::string_view k : shareKeys) listed |= k == key;
      check(listed, "a key read is not in the list");
    }
  }

  // The writer on a map made of the bytes, then the reader on its file.
  FuzzedDataProvider in(data, size);
  Values values;
  while (in.remaining_bytes() > 0) {
    const std::string_view key = shareKeys[in.ConsumeIntegralInRange<size_t>(0, std::size(shareKeys) - 1)];
    values.insert_or_assign(std::string(key), in.ConsumeRandomLengthString(64));
  }
  const std::string file = dir + "/f";
  bool allValid = true;
  for (const auto& [key, value] : values) allValid &= isValidFieldValue(value);
  auto written = writeFields(file, shareKeys, values);
  check(written.has_value() == allValid, "the writer refuses exactly the values with forbidden characters");
  if (!written) return 0;
  auto back = readFields(file, shareKeys);
  check(back.has_value(), "a written file reads back");
  check(*back == values, "a written file reads back identically");
  return 0;
}
