/*
 * Checks the full-screen views by the frames they compose and the results their keys give, and
 * checks runView on a real pseudo-terminal. Frame tests hold a Looks for the whole test and
 * compare canvasRow text and canvasRoles codes at fixed columns. onPty swaps standard input and
 * output to a 40 by 12 pseudo-terminal while a view runs. Meanwhile one thread types keys and
 * another collects the output. Signal tests fork a child that runs the view, so that the process
 * ending by the signal can be observed.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <new>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

#include "terminal/confirm_view.h"
#include "terminal/input_view.h"
#include "terminal/list_view.h"
#include "unit/test_support.h"

namespace brindle::fileserver {

namespace {

using namespace std::chrono_literals;

// A fixed environment for frames: extended palette (so that every role has
// its own style), default version text, and the ASCII glyphs unless asked
// otherwise (so that byte offsets in a row are columns).
struct Looks {
  // Kept as a member so that the variables stay set while the Looks lives, and every frame
  // composed in the test sees them.
  EnvScope env;
  // With ascii true the hint separators come out as "|" and the box corners as "+". Looks(false)
  // keeps "·" and the rounded corners, as HeaderStylesAndVersion shows.
  explicit Looks(bool ascii = true)
      : env({{"TERM", "xterm-256color"},
             {"COLORTERM", std::nullopt},
             {"BRINDLE_ASCII", ascii ? "1" : "0"},
             {"LC_ALL", "C.UTF-8"},
             {"BRINDLE_VERSION", std::nullopt}}) {}
};

// A row of `width` spaces with texts placed at columns (ASCII only).
std::string line(int width, std::initializer_list<std::pair<int, std::string>> parts) {
  std::string s(static_cast<size_t>(width), ' ');
  // replace with a text running past `width` lengthens the row rather than cutting it, so expected
  // rows must keep every text inside the width.
  for (const auto& [col, text] : parts) s.replace(static_cast<size_t>(col), text.size(), text);
  return s;
}

std::vector<choice> numbered(int n, const std::string& prefix = "Item ") {
  std::vector<choice> items;
  // The number is the entry's value, which is what result().value returns when the entry is
  // chosen, so "3" means the third row.
  for (int i = 1; i <= n; ++i) items.push_back({std::to_string(i), prefix + std::to_string(i)});
  return items;
}

void press(View& v, std::initializer_list<std::string> keys) {
  // The return value is ignored and no key is marked as the end of input, so this only moves state
  // between composed frames.
  for (const std::string& k : keys) v.handleKey({k, false});
}

TEST(ViewFrame, ListAt40x12) {
  Looks looks;
  const auto items = numbered(5);
  ListView v("Shares", "Pick one", items, false);
  // The canvas is one column and one row smaller than the terminal: composeFrame draws into (W -
  // 1) by (H - 1).
  const deskCanvas c = composeFrame(v, 40, 12, false);
  ASSERT_EQ(c.w, 39);
  ASSERT_EQ(c.h, 11);
  // Row 0 is clipped at the canvas edge after "0.": 37 characters from column 2 end at column 38.
  // The box, from composeFrame's box(2, 3, cw - 5, H - 7), spans columns 2 to 35 and rows 3 to 7,
  // so only three of the five items show. The hint is fit to cw - 4 = 35 cells and so ends in
  // "..".
  const std::vector<std::string> want = {
      line(39, {{2, "///  BRINDLE PROJECT / File server 0."}}),
      line(39, {{2, "File server 0.05 / Shares"}}),
      line(39, {}),
      line(39, {{2, "+- Shares -----------------------+"}}),
      line(39, {{2, "| > Item 1"}, {35, "|"}}),
      line(39, {{2, "|   Item 2"}, {35, "|"}}),
      line(39, {{2, "|   Item 3"}, {35, "|"}}),
      line(39, {{2, "+--------------------------------+"}}),
      line(39, {}),
      line(39, {{2, "Arrows select | Enter Apply | Esc.."}}),
      line(39, {{2, "1 / 5"}}),
  };
  for (int y = 0; y < c.h; ++y) EXPECT_EQ(canvasRow(c, y), want[static_cast<size_t>(y)]) << "row " << y;
  // composeFrame fills both header rows with the rail style before writing, so row 0 carries one
  // role in all 39 columns.
  EXPECT_EQ(canvasRoles(c, 0), std::string(39, 'r'));
  EXPECT_EQ(canvasRoles(c, 3), "gg" + std::string(34, 'a') + "ggg");
  EXPECT_EQ(canvasRoles(c, 4), "ggap" + std::string(30, 's') + "pahgg");
  EXPECT_EQ(canvasRoles(c, 5), "ggap" + std::string(30, 'p') + "pahgg");
  EXPECT_EQ(canvasRoles(c, 8), "ggg" + std::string(34, 'h') + "gg");
  EXPECT_EQ(canvasRoles(c, 9), "gg" + std::string(35, 'm') + "gg");
  EXPECT_EQ(canvasRoles(c, 10).substr(0, 7), "ggmmmmm");
}

TEST(ViewFrame, MessageAndListRowsByHeight) {
  Looks looks;
  const auto items = numbered(20);
  const struct {
    int h;
    std::string message;
    int messageRow, top, rows;
  } cases[] = {
      {16, "Pick one", 4, 5, 6},
      {15, "Pick one", -1, 4, 6},
      {16, "", -1, 5, 6},
      {12, "", -1, 4, 3},
      {30, "Pick one", 4, 5, 20},
  };
  for (const auto& c : cases) {
    ListView v("T", c.message, items, false);
    const deskCanvas d = composeFrame(v, 60, c.h, false);
    const auto text = [&](int y) { return trimSpace(canvasRow(d, y).substr(4, 40)); };
    // Row 4 holds the message, stays blank when the list starts at 5 without a message, or holds
    // the first item when the list starts there.
    EXPECT_EQ(text(4), c.messageRow == 4 ? "Pick one" : c.top == 5 ? "" : "> Item 1") << c.h;
    for (int i = 0; i < c.rows; ++i) {
      EXPECT_EQ(text(c.top + i), (i == 0 ? "> Item " : "Item ") + std::to_string(i + 1)) << c.h << " row " << i;
    }
    EXPECT_EQ(canvasRow(d, c.top + c.rows).substr(2, 1), "+") << "bottom border follows the list, H " << c.h;
    // The "n / total" position line, at row H - 2, appears only while some of the 20 items are off
    // the list.
    EXPECT_EQ(trimSpace(canvasRow(d, c.h - 2)), c.rows < 20 ? "1 / 20" : "");
  }
}

TEST(ViewFrame, ViewerScrollsWithThePositionIndicator) {
  Looks looks;
  const auto items = numbered(30, "line ");
  ListView v("Text", "", items, true);
  // Rows 5 to 14 hold the list, so ten entries show at a time.
  const int H = 20;  // ten list rows from row 5
  const auto shown = [&](int first, const std::string& position) {
    const deskCanvas d = composeFrame(v, 60, H, false);
    for (int i = 0; i < 10; ++i) {
      // Viewer rows start with two spaces where a list row would put its selection marker.
      EXPECT_EQ(canvasRow(d, 5 + i).substr(4, 10), padRight("  line " + std::to_string(first + i), 10));
      EXPECT_EQ(canvasRoles(d, 5 + i).substr(4, 50), std::string(50, 'p')) << "viewer rows are not marked";
    }
    EXPECT_EQ(trimSpace(canvasRow(d, H - 2)), position);
    EXPECT_EQ(trimSpace(canvasRow(d, H - 3)), "Arrows scroll | Enter / Esc Back");
  };
  shown(1, "1 / 30");
  for (int i = 0; i < 9; ++i) press(v, {"down"});
  shown(1, "10 / 30");
  press(v, {"down"});
  shown(2, "11 / 30");
  press(v, {"end"});
  shown(21, "30 / 30");
  press(v, {"home", "up"});
  shown(1, "1 / 30");

  const auto few = numbered(3);
  ListView all("T", "", few, false);
  EXPECT_EQ(trimSpace(canvasRow(composeFrame(all, 60, H, false), H - 2)), "") << "no indicator when all fit";
}

TEST(ViewFrame, ViewerRewrapsAndKeepsTheSelectionInRange) {
  Looks looks;
  const std::vector<choice> items = {{"0", "  lead   runs\tjoined " + std::string(150, 'x')}, {"1", "last"}};
  ListView v("Text", "", items, true);
  // The wrap happens when the frame is composed. Cleaning drops the tab, so "runs" and "joined"
  // become one word: "lead runsjoined" is 15 cells, and the 150 x split at 28 give five full lines
  // plus 10 left over. With "last" that makes eight lines, so End selects index 7.
  composeFrame(v, 40, 30, false);  // wrapped at 28: the text, 6 lines of x, "last"
  press(v, {"end"});
  EXPECT_EQ(v.selected(), 7);
  // At 188 cells "lead runsjoined" plus a space and 150 x (166 cells) fit on one line. Only two
  // lines remain, and the selection is pulled back from 7 to 1.
  const deskCanvas d = composeFrame(v, 200, 30, false);  // wrapped at 188: two lines
  EXPECT_EQ(v.selected(), 1);
  EXPECT_EQ(canvasRow(d, 5).substr(4, 20), "  lead runsjoined xx");
  press(v, {"\r"});
  // The value comes from the item the selected line belongs to, not from the line's index.
  EXPECT_EQ(v.result().value, "1");
  EXPECT_TRUE(v.result().accepted);
}

TEST(ViewFrame, TooSmallShowsOnlyTheMessage) {
  Looks looks;
  const auto items = numbered(3);
  ListView list("T", "", items, false);
  ConfirmView confirm("T", "Sure?");
  InputView input("T", "", "x");
  const struct {
    View* view;
    int w, h;
    std::string message;
  } cases[] = {
      {&list, 39, 12, "Resize terminal; Esc closes this view"},  // the canvas is 38 wide
      {&list, 40, 11, "Resize terminal; Esc closes this view."},
      {&confirm, 39, 24, "Resize terminal; Esc answers no."},
      {&input, 80, 11, "Resize terminal; Esc cancels."},
  };
  for (const auto& c : cases) {
    const deskCanvas d = composeFrame(*c.view, c.w, c.h, false);
    // The header rows are drawn before the size check, so they show even in a terminal that is too
    // small.
    EXPECT_EQ(canvasRow(d, 1).substr(0, 20), "  File server 0.05 /");
    EXPECT_EQ(trimSpace(canvasRow(d, 3)), c.message);
    // The message starts at column 1, not at the box's column 2.
    EXPECT_EQ(canvasRow(d, 3).substr(0, 2), " R");
    EXPECT_EQ(canvasRoles(d, 3).substr(1, c.message.size()), std::string(c.message.size(), 'm'));
    for (int y = 4; y < d.h; ++y) EXPECT_EQ(trimSpace(canvasRow(d, y)), "") << c.w << "x" << c.h << " row " << y;
  }
}

TEST(ViewFrame, HeaderStylesAndVersion) {
  Looks looks;
  ConfirmView v("Please confirm", "Sure?");
  deskCanvas d = composeFrame(v, 80, 24, true);
  // With colour on, columns 2, 3 and 4 of row 0 each get their own style over the rail. Column 5
  // goes back to the rail style.
  EXPECT_EQ(d.styleOf(d.at(2, 0)), "1;94;40");
  EXPECT_EQ(d.styleOf(d.at(3, 0)), "1;96;40");
  EXPECT_EQ(d.styleOf(d.at(4, 0)), "1;97;40");
  EXPECT_EQ(d.styleOf(d.at(5, 0)), d.rail);
  d = composeFrame(v, 80, 24, false);
  EXPECT_EQ(d.styleOf(d.at(2, 0)), d.rail) << "the slashes keep the rail style without colour";
  // A second environment scope switches the glyphs for the rest of the test. The hint keeps its
  // "·" and the box gets a rounded corner.
  Looks lines(false);
  d = composeFrame(v, 80, 24, false);
  EXPECT_EQ(trimSpace(canvasRow(d, 21)), "Left / Right select \u00B7 Enter Apply \u00B7 Esc Cancel");
  EXPECT_EQ(canvasRow(d, 3).substr(0, 5), "  \u256D");
  // BRINDLE_VERSION replaces the "/ File server ..." text of row 0 only. Row 1 still names the
  // product and the title.
  EnvScope version({{"BRINDLE_VERSION", "7.1"}});
  d = composeFrame(v, 80, 24, false);
  EXPECT_EQ(trimSpace(canvasRow(d, 0)), "///  BRINDLE PROJECT 7.1");
  EXPECT_EQ(trimSpace(canvasRow(d, 1)), "File server 0.05 / Please confirm");
}

TEST(ListView, Keys) {
  const struct {
    bool viewer;
    int count;
    std::vector<std::string> keys;
    int selected;
    bool ends;
    DialogResult result;
  } cases[] = {
      {false, 3, {"down", "down", "down", "down"}, 2, false, {}},
      {false, 3, {"up"}, 0, false, {}},
      {false, 3, {"end", "home"}, 0, false, {}},
      {false, 3, {"j", "j", "k"}, 1, false, {}},
      {false, 3, {"left", "right", "f1", "x", "\033[Z", "down"}, 1, false, {}},
      {false, 3, {"down", "\r"}, 1, true, {"2", true}},
      {false, 3, {"end", "\n"}, 2, true, {"3", true}},
      {false, 0, {"down", "end", "\r"}, 0, true, {"", false}},
      {false, 3, {"down", "\033"}, 1, true, {"", false}},
      {false, 3, {"q"}, 0, true, {"", false}},
      {false, 3, {"\x03"}, 0, true, {"", false}},
      {false, 3, {"f10"}, 0, true, {"", false}},
  };
  for (const auto& c : cases) {
    const auto items = numbered(c.count);
    ListView v("T", "", items, c.viewer);
    bool ended = false;
    for (const std::string& k : c.keys) {
      // Fails as soon as a key follows the one that ended the view, so each case ends exactly at
      // its last key.
      ASSERT_FALSE(ended) << "keys after the end";
      ended = v.handleKey({k, false});
    }
    const std::string what = testing::PrintToString(c.keys);
    EXPECT_EQ(v.selected(), c.selected) << what;
    EXPECT_EQ(ended, c.ends) << what;
    EXPECT_EQ(v.result().value, c.result.value) << what;
    EXPECT_EQ(v.result().accepted, c.result.accepted) << what;
  }
}

// A box row of a W-column frame holding `text` in the content columns.
std::string boxed(int W, const std::string& text) {
  // "  | " plus W - 10 content cells plus " |   " makes W - 1 characters, the canvas width. At W
  // 80 that is 70 content cells, at W 40 thirty.
  return "  | " + padRight(text, static_cast<size_t>(W - 10)) + " |   ";
}

TEST(ConfirmView, ButtonsAndMessage) {
  Looks looks;
  ConfirmView v("Please confirm", "Remove the share docs? The folder and its files remain.");
  deskCanvas d = composeFrame(v, 80, 24, false);
  EXPECT_EQ(canvasRow(d, 4), boxed(80, "Remove the share docs? The folder and its files remain."));
  // The buttons sit on row H - 6, here 18. No is chosen first, so the highlighted style covers
  // "No" and its padding.
  EXPECT_EQ(canvasRow(d, 18).substr(35, 14), "  No     Yes  ");
  EXPECT_EQ(canvasRoles(d, 18).substr(34, 16), "pssssssppppppppp");
  EXPECT_EQ(trimSpace(canvasRow(d, 21)), "Left / Right select | Enter Apply | Esc Cancel");
  press(v, {"right"});
  d = composeFrame(v, 80, 24, false);
  EXPECT_EQ(canvasRoles(d, 18).substr(34, 16), "ppppppppsssssssp");

  // Only rows 4 to H - 8 hold message lines; wrapped at 27 for W 40.
  ConfirmView narrow("T", "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk");
  d = composeFrame(narrow, 40, 14, false);
  EXPECT_EQ(canvasRow(d, 4), boxed(40, "aaaa bbbb cccc dddd eeee"));
  EXPECT_EQ(canvasRow(d, 5), boxed(40, "ffff gggg hhhh iiii jjjj"));
  EXPECT_EQ(canvasRow(d, 6), boxed(40, "kkkk"));
  EXPECT_EQ(canvasRow(d, 8), boxed(40, std::string(13, ' ') + "No     Yes"));
  // At height 13 only rows 4 and 5 hold the message, so "kkkk" is dropped, and the buttons move up
  // to row 7.
  d = composeFrame(narrow, 40, 13, false);
  EXPECT_EQ(canvasRow(d, 4), boxed(40, "aaaa bbbb cccc dddd eeee"));
  EXPECT_EQ(canvasRow(d, 5), boxed(40, "ffff gggg hhhh iiii jjjj"));
  EXPECT_EQ(canvasRow(d, 6), boxed(40, ""));
  EXPECT_EQ(canvasRow(d, 7), boxed(40, std::string(13, ' ') + "No     Yes"));
}

TEST(ConfirmView, Keys) {
  const struct {
    std::vector<std::string> keys;
    bool yes;
  } cases[] = {
      {{"\r"}, false},
      {{"left", "\r"}, true},
      {{"right", "\n"}, true},
      {{"up", "down", "\r"}, false},
      {{"h", "\r"}, true},
      {{"j", "k", "l", "\r"}, true},
      {{"\t", "\r"}, true},
      {{"\033[Z", "\r"}, true},
      {{"x", "home", "f1", "\r"}, false},
      {{"left", "\033"}, false},
      {{"left", "q"}, false},
      {{"left", "\x03"}, false},
      {{"left", "f10"}, false},
  };
  for (const auto& c : cases) {
    ConfirmView v("T", "Sure?");
    bool ended = false;
    for (const std::string& k : c.keys) ended = v.handleKey({k, false});
    EXPECT_TRUE(ended) << testing::PrintToString(c.keys);
    EXPECT_EQ(v.isConfirmed(), c.yes) << testing::PrintToString(c.keys);
  }
}

TEST(InputView, FieldPlacementAndScrolling) {
  Looks looks;
  InputView docs("Absolute path", "Where the files go", "/srv/share/docs");
  deskCanvas d = composeFrame(docs, 80, 24, false);
  EXPECT_EQ(canvasRow(d, 4), boxed(80, "Where the files go"));
  EXPECT_EQ(canvasRow(d, 5), boxed(80, ""));
  EXPECT_EQ(canvasRow(d, 6), boxed(80, "/srv/share/docs"));
  // The field is 70 cells with the cursor cell just after the 15-character text. One more plain
  // cell and the box edge follow it.
  EXPECT_EQ(canvasRoles(d, 6).substr(4, 72), std::string(15, 'p') + "s" + std::string(54, 'p') + "pa");
  EXPECT_EQ(trimSpace(canvasRow(d, 21)), "Enter Accept | Esc Cancel");

  InputView empty("Share name", "", "");
  d = composeFrame(empty, 80, 24, false);
  // Even with an empty message, the field is on row 6 at height 24, so row 4 stays reserved.
  EXPECT_EQ(canvasRoles(d, 6).substr(4, 2), "sp") << "an empty message still takes row 4";
  d = composeFrame(empty, 40, 12, false);
  EXPECT_EQ(canvasRoles(d, 5).substr(4, 2), "sp") << "no message row fits at height 12";

  const std::string longValue = "/srv/" + std::string(80, 'a') + "/end";  // longer than the 70-cell field
  InputView longer("T", "", longValue);
  d = composeFrame(longer, 80, 24, false);
  // The 89-character value does not fit in 70 cells. The field shows its tail, 65 "a" and "/end",
  // and keeps the last cell free for the cursor.
  EXPECT_EQ(canvasRow(d, 6).substr(4, 70), std::string(65, 'a') + "/end ");
  EXPECT_EQ(canvasRoles(d, 6).substr(4, 71), std::string(69, 'p') + "sp");
}

TEST(InputView, Keys) {
  const struct {
    std::string initial;
    std::vector<std::string> keys;
    DialogResult want;
    int cursor;  // checked when the view has not ended
  } cases[] = {
      {"/srv/share/docs", {"\r"}, {"/srv/share/docs", true}, 0},
      {"", {"  ", " ", "\r"}, {"", true}, 0},
      {"", {" ", " ", "a", " ", "b", " ", " ", "\n"}, {"a b", true}, 0},
      {"abc", {"home", "\x7f", "left", "\r"}, {"abc", true}, 0},
      {"abc", {"right", "x", "\r"}, {"abcx", true}, 0},
      {"abc", {"\x15", "x", "\r"}, {"x", true}, 0},
      {"abc", {"left", "left", "\x7f", "\r"}, {"bc", true}, 0},
      {"abc", {"left", "\b", "\r"}, {"ac", true}, 0},
      {"ab", {"\xC3\xA9", "\r"}, {"ab\xC3\xA9", true}, 0},
      {"ab", {"\xC3\xA9", "\x7f", "\r"}, {"ab", true}, 0},
      {"ab", {"home", "q", "end", "q", "\r"}, {"qabq", true}, 0},
      {"ab", {"\033[3~", "\t", "\033[200~", "c", "\033[201~", "up", "f9", "\033x", "\r"}, {"abc", true}, 0},
      {"a\tb\x01", {"\r"}, {"ab", true}, 0},
      {"abc", {"x", "\033"}, {"", false}, 0},
      {"abc", {"\x03"}, {"", false}, 0},
      {"abc", {"f10"}, {"", false}, 0},
      {"abc", {"left", "left", "end", "home"}, {"", false}, 0},
      {"abc", {"home", "right", "right", "right", "right"}, {"", false}, 3},
  };
  for (const auto& c : cases) {
    InputView v("T", "", c.initial);
    bool ended = false;
    for (const std::string& k : c.keys) ended = v.handleKey({k, false});
    const std::string what = testing::PrintToString(c.keys);
    EXPECT_EQ(v.result().value, c.want.value) << what;
    EXPECT_EQ(v.result().accepted, c.want.accepted) << what;
    if (!ended) {
      EXPECT_EQ(v.cursor(), c.cursor) << what;
    }
  }
  InputView v("T", "", "abc");
  // The second field of the key marks the end of input. Only that makes "q" close a text field,
  // where it is otherwise a letter.
  EXPECT_FALSE(v.isClosingKey({"q", false})) << "q is a letter here";
  EXPECT_TRUE(v.isClosingKey({"q", true}));
  EXPECT_TRUE(v.handleKey({"q", true})) << "the end of input cancels";
  EXPECT_FALSE(v.result().accepted);
  EXPECT_EQ(v.result().value, "");
}

TEST(InputView, UnchangedAndCharacterSteps) {
  const struct {
    std::string initial;
    std::vector<std::string> keys;
    std::string value;
    bool unchanged;
  } cases[] = {
      {"docs", {"\r"}, "docs", true},
      {"", {"\r"}, "", true},
      {"  docs ", {"\r"}, "docs", true},        // the value is trimmed, the text is as shown
      {"a\tb", {"\r"}, "ab", true},            // shown without the tab
      {"docs", {"\x7f", "s", "\r"}, "docs", true},  // edited back to what it was
      {"docs", {"x", "\x7f", "\x7f", "\r"}, "doc", false},
      {"docs", {" ", "\r"}, "docs", false},     // the same value, but the text changed
      // Left and Right step over a character with its combining marks.
      {"ae\xCC\x81", {"left", "x", "\r"}, "axe\xCC\x81", false},
      {"ae\xCC\x81", {"home", "right", "right", "x", "\r"}, "ae\xCC\x81x", false},
      {"ae\xCC\x81", {"\x7f", "\r"}, "ae", false},  // Backspace takes one code point
  };
  for (const auto& c : cases) {
    InputView v("T", "", c.initial);
    for (const std::string& k : c.keys) v.handleKey({k, false});
    const std::string what = testing::PrintToString(c.initial) + " " + testing::PrintToString(c.keys);
    EXPECT_TRUE(v.result().accepted) << what;
    EXPECT_EQ(v.result().value, c.value) << what;
    EXPECT_EQ(v.result().unchanged, c.unchanged) << what;
  }
}

TEST(InputView, PasteIsText) {
  const struct {
    std::vector<std::string> pasted;
    std::string text;
  } cases[] = {
      {{"m", "e", "\r", "/", "s", "\r"}, "abme /s "},
      {{"a", "\r", "\n", "b", "\n", "c"}, "aba b c"},  // CR LF is one break
      {{"\t", "\x03", "\x7f", "\033", "\x15", "\b", "x"}, "ab x"},  // Tab a space, other controls dropped
      {{"\033[A", "home", "f10", "\xC2\x85", "\xC3\xA9"}, "ab\xC3\xA9"},  // keys and C1 controls dropped
  };
  for (const auto& c : cases) {
    InputView v("T", "", "ab");
    for (const std::string& k : c.pasted) v.pasteKey({k, false});
    EXPECT_EQ(encodeUtf8(v.text()), c.text) << testing::PrintToString(c.pasted);
    // text() holds code points, so the cursor left after a paste is the code point count of the
    // text.
    EXPECT_EQ(v.cursor(), static_cast<int>(v.text().size()));
    EXPECT_FALSE(v.result().accepted) << "nothing accepted";
  }
}

// A view run on a pseudo-terminal of 40 by 12: keys are typed from another
// thread, 40 ms apart, after the view has started (with `hangUp` the terminal
// then goes away), and everything written to the terminal is collected. The
// checks run after standard output is back, so that failures can be printed.
template <class T>
struct PtyOutcome {
  // The view's own return value, moved out after the descriptors are back.
  T result;
  // Every byte the view wrote to the terminal, in order.
  std::string written;
  // Whether the terminal's local and input modes and its VMIN setting match those from before the
  // view.
  bool restored = false;
};

template <class F>
auto onPty(std::vector<std::string> keys, bool hangUp, F view) -> PtyOutcome<decltype(view())> {
  // A 40 by 12 terminal is exactly the smallest size that shows a full frame.
  Pty pty(40, 12);
  termios before{};
  ::tcgetattr(pty.slave, &before);
  std::mutex mu;
  std::string written;
  std::jthread reader([&](std::stop_token st) {
    char buf[4096];
    while (!st.stop_requested()) {
      pollfd p{pty.master, POLLIN, 0};
      // Polling in 10 ms steps lets the thread see a stop request. A read of zero or less, as
      // after a hang-up, ends it.
      if (::poll(&p, 1, 10) <= 0) continue;
      const ssize_t n = ::read(pty.master, buf, sizeof buf);
      if (n <= 0) break;
      std::lock_guard lock(mu);
      written.append(buf, static_cast<size_t>(n));
    }
  });
  std::jthread typist([&] {
    for (const std::string& k : keys) {
      // The wait comes before each key, so the view has started before the first one. An empty key
      // writes nothing but still costs 40 ms.
      std::this_thread::sleep_for(40ms);
      (void)!::write(pty.master, k.data(), k.size());
    }
    if (hangUp) {
      std::this_thread::sleep_for(40ms);
      // The reader is stopped and joined before the master is closed, so it never reads a closed
      // descriptor.
      reader.request_stop();
      reader.join();
      pty.closeMaster();
    }
  });
  // Optional because the result can only be built inside the scope that swaps the descriptors.
  std::optional<decltype(view())> result;
  {
    // Both swaps end with this scope, so standard output is back before any check prints.
    FdSwap out(STDOUT_FILENO, pty.slave);
    FdSwap in(STDIN_FILENO, pty.slave);
    result.emplace(view());
  }
  typist.join();
  // Gives the reader time to collect the last bytes the view wrote.
  std::this_thread::sleep_for(30ms);
  // Already joined by the typist when the terminal hung up.
  if (reader.joinable()) {
    reader.request_stop();
    reader.join();
  }
  termios now{};
  ::tcgetattr(pty.slave, &now);
  const bool restored =
      now.c_lflag == before.c_lflag && now.c_iflag == before.c_iflag && now.c_cc[VMIN] == before.c_cc[VMIN];
  return {std::move(*result), std::move(written), restored};
}

// Switches to the alternate screen and hides the cursor.
const std::string kEnter = "\033[?1049h\033[?25l";
// Resets attributes, shows the cursor and leaves the alternate screen.
const std::string kLeave = "\033[0m\033[?25h\033[?1049l";

TEST(RunView, ReturnsWhatTheKeysChose) {
  Looks looks;
  EnvScope plain({{"NO_COLOR", "1"}});
  const auto items = numbered(3);
  const auto list = onPty({"\033[B", "\033[B", "\r"}, false, [&] { return nativeDialog({}, "T", "", items, false); });
  ASSERT_TRUE(list.result);
  // Two Downs and Enter choose the third entry, whose value is "3".
  EXPECT_EQ(list.result->value, "3");
  EXPECT_TRUE(list.result->accepted);
  EXPECT_TRUE(list.restored);
  EXPECT_TRUE(list.written.starts_with(kEnter + "\033[?2004h\033[H"))
      << testing::PrintToString(list.written.substr(0, 30));
  // Bracketed paste is switched off before the terminal is restored.
  EXPECT_TRUE(list.written.ends_with("\033[?2004l" + kLeave)) << "paste off before the terminal is restored";
  // "\033[3" starts an SGR foreground colour, so no such sequence may appear with NO_COLOR set.
  EXPECT_EQ(list.written.find("\033[3"), std::string::npos) << "no colours with NO_COLOR";

  const auto confirm = onPty({"\t", "\r"}, false, [] { return nativeConfirm({}, "T", "Sure?"); });
  ASSERT_TRUE(confirm.result);
  EXPECT_TRUE(*confirm.result);

  // A paste picks nothing in a menu and answers nothing in a confirmation:
  // only the keys typed after it act.
  const auto pastedList = onPty({"\033[200~", "\033[B", "\r", "2\r", "\033[201~", "\033[B", "\r"}, false,
                                [&] { return nativeDialog({}, "T", "", items, false); });
  ASSERT_TRUE(pastedList.result);
  EXPECT_EQ(pastedList.result->value, "2");
  const auto pastedConfirm = onPty({"\033[200~", "\t", "\r", "y", "\033[201~", "q"}, false,
                                   [] { return nativeConfirm({}, "T", "Sure?"); });
  ASSERT_TRUE(pastedConfirm.result);
  EXPECT_FALSE(*pastedConfirm.result);

  // The paste types "q z", Backspace after it removes "z", and the trailing space is trimmed from
  // the value.
  const auto input = onPty({"\033[200~", "q", " ", "z", "\033[201~", "\x7f", "\r"}, false,
                           [] { return nativeInput({}, "T", "", ""); });
  ASSERT_TRUE(input.result);
  EXPECT_EQ(input.result->value, "q");
  EXPECT_TRUE(input.result->accepted);
  EXPECT_TRUE(input.written.starts_with(kEnter + "\033[?2004h\033[H"));
  EXPECT_TRUE(input.written.ends_with("\033[?2004l" + kLeave)) << "paste off before the terminal is restored";
  EXPECT_TRUE(input.restored);
}

TEST(RunView, PasteIsOneEdit) {
  // A pasted line break neither accepts nor cancels; what follows the paste
  // decides, and nothing of the paste is left for the next view.
  const auto input = onPty({"\033[200~media\r/srv/media\r\033\x03\033[201~", "!", "\r"}, false,
                           [] { return nativeInput({}, "T", "", ""); });
  ASSERT_TRUE(input.result);
  EXPECT_TRUE(input.result->accepted);
  EXPECT_EQ(input.result->value, "media /srv/media !");
  const auto list = onPty({"\033[200~\r\033[201~", "\033[B", "\r"}, false, [] {
    const auto items = numbered(3);
    return nativeDialog({}, "T", "", items, false);
  });
  ASSERT_TRUE(list.result);
  EXPECT_EQ(list.result->value, "2") << "a paste in a list is dropped";
  // A paste whose end never comes stops counting as one after a second
  // without input (the typist writes nothing for the empty keys).
  std::vector<std::string> keys = {"\033[200~x\r"};
  // Thirty empty keys at 40 ms each give 1.2 s without input, more than the 1 s after which a
  // paste counts as ended. The final Enter then accepts "x", with the pasted CR's space trimmed.
  keys.resize(keys.size() + 30);  // 1.2 s of silence
  keys.push_back("\r");
  const auto lost = onPty(keys, false, [] { return nativeInput({}, "T", "", ""); });
  ASSERT_TRUE(lost.result);
  EXPECT_TRUE(lost.result->accepted);
  EXPECT_EQ(lost.result->value, "x");
}

TEST(RunView, EndOfInputClosesAsCancelled) {
  // The terminal hangs up after the keys; its attributes are gone with it.
  Looks looks;
  const auto items = numbered(3);
  // After the hang-up the view reads the end of input, which cancels it, so nothing is accepted.
  const auto list = onPty({"\033[B"}, true, [&] { return nativeDialog({}, "T", "", items, false); });
  ASSERT_TRUE(list.result);
  EXPECT_FALSE(list.result->accepted);

  const auto confirm = onPty({"\t"}, true, [] { return nativeConfirm({}, "T", "Sure?"); });
  ASSERT_TRUE(confirm.result);
  EXPECT_FALSE(*confirm.result);

  const auto input = onPty({"a", "b"}, true, [] { return nativeInput({}, "T", "", ""); });
  ASSERT_TRUE(input.result);
  EXPECT_EQ(input.result->value, "");
  EXPECT_FALSE(input.result->accepted);
}

TEST(RunView, CancellationRestoresTheTerminal) {
  Looks looks;
  std::stop_source stop;
  // Cancelled before the view starts: it enters the terminal, sees the request and leaves with
  // ECANCELED.
  stop.request_stop();
  const auto items = numbered(3);
  const auto list = onPty({}, false, [&] { return nativeDialog(stop.get_token(), "T", "", items, false); });
  ASSERT_FALSE(list.result);
  EXPECT_TRUE(list.result.error().is(ECANCELED));
  EXPECT_TRUE(list.restored);
  EXPECT_TRUE(list.written.ends_with(kLeave));

  const auto input = onPty({}, false, [&] { return nativeInput(stop.get_token(), "T", "", "abc"); });
  ASSERT_FALSE(input.result);
  EXPECT_TRUE(input.result.error().is(ECANCELED));
  EXPECT_TRUE(input.restored);
  EXPECT_TRUE(input.written.ends_with("\033[?2004l" + kLeave));

  std::stop_source later;
  std::jthread canceller([&] {
    std::this_thread::sleep_for(100ms);
    later.request_stop();
  });
  const auto start = std::chrono::steady_clock::now();
  const auto confirm = onPty({}, false, [&] { return nativeConfirm(later.get_token(), "T", "Sure?"); });
  EXPECT_LT(std::chrono::steady_clock::now() - start, 400ms) << "noticed within a pass";
  ASSERT_FALSE(confirm.result);
  EXPECT_TRUE(confirm.result.error().is(ECANCELED));
  EXPECT_TRUE(confirm.restored);
}

// A view whose drawing throws, as an allocation that fails would.
class ThrowingView : public ListView {
 public:
  // An empty list, so nothing but draw differs from a plain list.
  ThrowingView() : ListView("T", "", {}, false) {}
  void draw(deskCanvas&, int, int) override { throw std::bad_alloc(); }
};

TEST(RunView, ErrorsRestoreTheTerminal) {
  Looks looks;
  const auto thrown = onPty({}, false, [] {
    ThrowingView v;
    // runView is called directly, so the exception takes the path through its catch and not
    // through a dialog wrapper.
    return runView({}, v);
  });
  ASSERT_FALSE(thrown.result);
  EXPECT_EQ(thrown.result.error().message(), "terminal view failed: std::bad_alloc");
  EXPECT_TRUE(thrown.restored);
  EXPECT_TRUE(thrown.written.ends_with(kLeave));

  const auto huge = onPty({}, false, [] {
    // Resizing the terminal under the view to 65535 by 65535 gives about 4.3 billion cells, far
    // above the 4,194,304-cell limit. The view ends with an error before a frame is built.
    winsize ws{65535, 65535, 0, 0};
    ::ioctl(STDIN_FILENO, TIOCSWINSZ, &ws);
    return nativeInput({}, "T", "", "");
  });
  ASSERT_FALSE(huge.result);
  EXPECT_EQ(huge.result.error().message(), "terminal of 65535x65535 cells is too large");
  EXPECT_TRUE(huge.restored);
  EXPECT_TRUE(huge.written.ends_with("\033[?2004l" + kLeave));
}

// A signal from outside while a view runs: the terminal gets its attributes
// back and the leave sequence, and the process ends by that signal.
TEST(RunView, EndingSignalsRestoreTheTerminal) {
  Looks looks;
  const auto items = numbered(3);
  const std::function<void()> views[] = {
      [&] { (void)nativeDialog({}, "T", "", items, false); },
      [] { (void)nativeConfirm({}, "T", "Sure?"); },
      [] { (void)nativeInput({}, "T", "", "x"); },
  };
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    for (size_t v = 0; v < std::size(views); ++v) {
      const std::string what = std::string(strsignal(sig)) + ", view " + std::to_string(v);
      Pty pty(40, 12);
      termios before{};
      ::tcgetattr(pty.slave, &before);
      // Flushing before the fork keeps buffered test output from being written twice, once by each
      // process.
      std::fflush(stdout);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        // SIGQUIT by default ends the process with a core dump, which the zero limit prevents.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::dup2(pty.slave, STDIN_FILENO);
        ::dup2(pty.slave, STDOUT_FILENO);
        views[v]();
        ::_exit(0);
      }
      // Wait for the first frame, then send the signal.
      std::string written;
      const auto deadline = std::chrono::steady_clock::now() + 3s;
      // The first "\033[H" shows that the view has drawn a frame, so the signal arrives while the
      // view runs. The 3 s deadline keeps a child that never draws from stalling the test.
      while (written.find("\033[H") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{pty.master, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        char buf[4096];
        const ssize_t n = ::read(pty.master, buf, sizeof buf);
        if (n > 0) written.append(buf, static_cast<size_t>(n));
      }
      ::kill(child, sig);
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      written += pty.drain();
      // The child must end by the very signal it received. Restoring the terminal must not turn
      // that into an ordinary exit.
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << what << ": status " << status;
      termios after{};
      ::tcgetattr(pty.slave, &after);
      EXPECT_EQ(after.c_lflag, before.c_lflag) << what;
      EXPECT_EQ(after.c_iflag, before.c_iflag) << what;
      EXPECT_TRUE(written.ends_with("\033[?2004l" + kLeave)) << what << ": " << testing::PrintToString(written.substr(written.size() - std::min<size_t>(written.size(), 40)));
    }
  }
}

TEST(RunView, NoTerminalDrawsNothing) {
  // Pipes instead of a terminal, so every view must refuse to start.
  Pipe in, out;
  const auto items = numbered(1);
  {
    FdSwap o(STDOUT_FILENO, out.w);
    FdSwap i(STDIN_FILENO, in.r);
    auto r = nativeDialog({}, "T", "", items, false);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "standard output must be a terminal");
    EXPECT_FALSE(textDialog({}, "T", "text"));
    EXPECT_FALSE(nativeConfirm({}, "T", "Sure?"));
    EXPECT_FALSE(nativeInput({}, "T", "", ""));
  }
  out.closeWrite();
  char c;
  // With the write end closed, a read returning 0 at once means end of file with no byte written,
  // not even the enter sequence.
  EXPECT_EQ(::read(out.r, &c, 1), 0) << "nothing written";
}

}  // namespace

}  // namespace brindle::fileserver
