// Generation of every text that apply writes (Samba, NFS, firewall rules) for
// N shares, in process: the time per share must stay flat as N grows.
// Run by hand: build/service_generation_bench
#include <benchmark/benchmark.h>

#include "generate/firewall.h"
#include "generate/nfs.h"
#include "generate/samba.h"

using namespace brindle::fileserver;

namespace {

fsSettings settingsWith(int n) {
  fsSettings s;
  s.protocols = {"smb", "nfs"};
  s.values = {{"ACCESS", "any"}, {"NFS_VERSIONS", "3,4"}};
  for (int i = 0; i < n; ++i) {
    s.shares.push_back({"s" + std::to_string(i),
                        {{"PATH", "/tmp/brindle-bench/s" + std::to_string(i)},
                         {"SMB", "yes"},
                         {"NFS", "yes"},
                         {"READ", "alice @staff"},
                         {"WRITE", "bob"},
                         {"COMMENT", "share number " + std::to_string(i)},
                         {"NFS_CLIENTS", "192.0.2.0/24:rw host.lan"}}});
  }
  return s;
}

void BM_GenerateAll(benchmark::State& state) {
  const fsSettings s = settingsWith(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto smb = samba(s);
    auto exports = nfs(s);
    auto rules = firewall(s, {});
    if (!smb || !exports || !rules) state.SkipWithError("generation failed");
    benchmark::DoNotOptimize(smb);
    benchmark::DoNotOptimize(exports);
    benchmark::DoNotOptimize(rules);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GenerateAll)->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
