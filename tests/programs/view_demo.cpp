// Opens one terminal view chosen by the arguments and prints what it returned
// once the terminal is restored. Used by the terminal tests.
//
//   view_demo [OPTIONS] select TITLE MESSAGE [VALUE=LABEL]...
//   view_demo [OPTIONS] viewer TITLE MESSAGE [VALUE=LABEL]...
//   view_demo [OPTIONS] text TITLE TEXT
//   view_demo [OPTIONS] confirm TITLE MESSAGE
//   view_demo [OPTIONS] input TITLE MESSAGE INITIAL
//
// Options: --cancel-after=MS cancels the view's context after MS ms;
// --nonblock puts the terminal's file into non-blocking mode first.
//
// Prints "value=[V] ok=true|false" (with " unchanged" when an input was
// accepted as it started), "yes=true|false", "closed" or "error=MSG".
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "terminal/confirm_view.h"
#include "terminal/input_view.h"
#include "terminal/list_view.h"

using namespace brindle::fileserver;

namespace {

int usage() {
  std::fputs("usage: view_demo [--nonblock] [--cancel-after=MS] select|viewer|text|confirm|input TITLE ...\n", stderr);
  return 2;
}

int report(const Status& s, const std::string& line) {
  if (!s) {
    std::printf("error=%s\n", s.error().message().c_str());
    return 1;
  }
  std::printf("%s\n", line.c_str());
  return 0;
}

std::string dialogLine(const DialogResult& r) {
  return "value=[" + r.value + "] ok=" + (r.accepted ? "true" : "false") + (r.unchanged ? " unchanged" : "");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::stop_source stop;
  std::jthread canceller;
  if (!args.empty() && args[0] == "--nonblock") {
    // Standard input and output share the terminal's open file, so this
    // makes writes to the terminal non-blocking as well.
    ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    ::fcntl(STDOUT_FILENO, F_SETFL, ::fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
    args.erase(args.begin());
  }
  if (!args.empty() && args[0].starts_with("--cancel-after=")) {
    const int ms = std::atoi(args[0].c_str() + 15);
    canceller = std::jthread([&stop, ms](std::stop_token self) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
      while (!self.stop_requested() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      if (!self.stop_requested()) stop.request_stop();
    });
    args.erase(args.begin());
  }
  if (args.size() < 2) return usage();
  const std::string& what = args[0];
  const std::string& title = args[1];
  const std::stop_token ctx = stop.get_token();

  if (what == "select" || what == "viewer") {
    if (args.size() < 3) return usage();
    std::vector<choice> items;
    for (size_t i = 3; i < args.size(); ++i) {
      const size_t eq = args[i].find('=');
      if (eq == std::string::npos) {
        items.push_back({args[i], args[i]});
      } else {
        items.push_back({args[i].substr(0, eq), args[i].substr(eq + 1)});
      }
    }
    auto r = nativeDialog(ctx, title, args[2], items, what == "viewer");
    if (!r) return report(std::unexpected(r.error()), "");
    return report(ok(), dialogLine(*r));
  }
  if (what == "text") {
    if (args.size() != 3) return usage();
    return report(textDialog(ctx, title, args[2]), "closed");
  }
  if (what == "confirm") {
    if (args.size() != 3) return usage();
    auto r = nativeConfirm(ctx, title, args[2]);
    if (!r) return report(std::unexpected(r.error()), "");
    return report(ok(), std::string("yes=") + (*r ? "true" : "false"));
  }
  if (what == "input") {
    if (args.size() != 4) return usage();
    auto r = nativeInput(ctx, title, args[2], args[3]);
    if (!r) return report(std::unexpected(r.error()), "");
    return report(ok(), dialogLine(*r));
  }
  return usage();
}
