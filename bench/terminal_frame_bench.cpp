// Time to compose and render one full frame of the list view on a terminal
// whose canvas is 200 by 60 cells, and the bytes written per cell.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "terminal/list_view.h"

using namespace brindle::fileserver;

namespace {

constexpr int kTermW = 201;  // the canvas leaves out the last column and row
constexpr int kTermH = 61;

std::vector<choice> items() {
  std::vector<choice> out;
  for (int i = 0; i < 120; ++i) {
    out.push_back({"share" + std::to_string(i),
                   "/srv/share/folder-" + std::to_string(i) + std::string(static_cast<size_t>(i % 40), 'x')});
  }
  return out;
}

void frame(benchmark::State& state, const char* term, bool viewer) {
  ::setenv("TERM", term, 1);
  ::setenv("LC_ALL", "C.UTF-8", 1);
  ::unsetenv("COLORTERM");
  ::unsetenv("BRINDLE_ASCII");
  const auto list = items();
  ListView view("Shares", "Choose a share to change", list, viewer);
  view.handleKey({"end", false});  // the list scrolled to its last entry
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string out = composeFrame(view, kTermW, kTermH, true).output();
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["bytes_per_cell"] = static_cast<double>(bytes) / ((kTermW - 1) * (kTermH - 1));
}

void BM_ListFrameExtendedPalette(benchmark::State& state) { frame(state, "xterm-256color", false); }
void BM_ListFrameBasicPalette(benchmark::State& state) { frame(state, "xterm", false); }
void BM_ViewerFrameExtendedPalette(benchmark::State& state) { frame(state, "xterm-256color", true); }

BENCHMARK(BM_ListFrameExtendedPalette);
BENCHMARK(BM_ListFrameBasicPalette);
BENCHMARK(BM_ViewerFrameExtendedPalette);

}  // namespace

BENCHMARK_MAIN();
