// Messages without a window: the slots, the line splitting, wrapping, fitting and placing,
// the prompt-line rules, the file-access checks and their error texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/text_encoding.h"
#include "viewer/shell/windows.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/messages.h"
#include "support/ordinary_user.h"

namespace fs = std::filesystem;

namespace {

// Ten pixels per character: easy widths for the layout rules.
int tenPerCharacter(const std::string& text) { return static_cast<int>(text.size()) * 10; }

// A temporary directory removed at the end of the test.
class TempDir {
public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "quarry-messages-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    path_ = mkdtemp(buffer.data()) ? std::string(buffer.data()) : std::string();
  }
  ~TempDir() {
    std::error_code error;
    if (!path_.empty()) {
      fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
      fs::remove_all(path_, error);
    }
  }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

std::string readAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
}

// Runs a test body with a log file in place, so that what the message box shows can be
// read back (the log gets every shown message).
class MessagesWithLog : public ::testing::Test {
protected:
  void SetUp() override {
    clearMessages();
    logPath_ = dir_.file("log.txt");
    previous_ = gLog;
    gLog = new LogFile(logPath_.c_str());
  }
  void TearDown() override {
    delete gLog;
    gLog = previous_;
    clearMessages();
  }
  std::string logText() const { return readAll(logPath_); }

  TempDir dir_;
  std::string logPath_;
  LogFile* previous_ = nullptr;
};

}  // namespace

// ---------------------------------------------------------------- slots

TEST_F(MessagesWithLog, ShowsOnlyTheHighestFilledSlotAndEmptiesAll) {
  const char* copy = postMessage(1, "first slot text", 1);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "first slot text");
  postMessage(0, "third slot text~second line", 3);
  EXPECT_TRUE(hasPendingMessage());
  EXPECT_EQ(gMessageSlots[2].kind, 0);
  EXPECT_EQ(gMessageSlots[0].kind, 1);

  postMessage(0, nullptr, 0);
  std::string shown = logText();
  EXPECT_NE(shown.find("third slot text\nsecond line"), std::string::npos)
      << "slot 3 should be shown, '~' as a line break; log was: " << shown;
  EXPECT_EQ(shown.find("first slot text"), std::string::npos)
      << "slot 1 must not be shown; log was: " << shown;
  EXPECT_FALSE(hasPendingMessage()) << "showing must empty every slot";

  // Showing again with empty slots shows nothing.
  postMessage(0, nullptr, 0);
  EXPECT_EQ(logText(), shown);
}

TEST_F(MessagesWithLog, SlotNumbersOutsideOneToThreeAreIgnored) {
  for (int slot : {0, 4, -1}) {
    EXPECT_EQ(postMessage(1, "stray", slot), nullptr) << "slot " << slot;
  }
  EXPECT_FALSE(hasPendingMessage());
  postMessage(1, "two", 2);
  postMessage(1, "two again", 2);
  EXPECT_EQ(gMessageSlots[1].text, "two again") << "a slot keeps the latest text";
  gMenuActionState = -998;
  clearMessages();
  EXPECT_FALSE(hasPendingMessage());
  EXPECT_EQ(gMenuActionState, -1);
}

// ---------------------------------------------------------------- prompt line

namespace {
int gPromptSourceCalls = 0;
int promptSourceGivingHelp(std::string* prompt) {
  ++gPromptSourceCalls;
  *prompt = "Help prompt of the element";
  return 1;
}
}  // namespace

TEST_F(MessagesWithLog, PromptLineFollowsTheSlotsAndTheActionState) {
  setMenuPromptSource(promptSourceGivingHelp);
  gWindowLayout.menuShown = true;

  // A filled slot keeps the box as it is.
  postMessage(1, "pending", 1);
  gPromptSourceCalls = 0;
  showPrompt(0, "");
  showPrompt(1, "given text");
  EXPECT_EQ(gPromptSourceCalls, 0);
  EXPECT_EQ(logText().find("given text"), std::string::npos) << logText();
  EXPECT_EQ(gMenuActionState, -1);
  clearMessages();

  // -999 suppresses the next prompt only.
  gMenuActionState = -999;
  showPrompt(0, "suppressed text");
  EXPECT_EQ(logText().find("suppressed text"), std::string::npos);
  EXPECT_EQ(gMenuActionState, -1);

  // An empty text asks the menu system for the element's prompt.
  showPrompt(0, "");
  EXPECT_EQ(gPromptSourceCalls, 1);
  EXPECT_NE(logText().find("Help prompt of the element"), std::string::npos) << logText();

  // Without the menu panel only forced prompts show.
  gWindowLayout.menuShown = false;
  showPrompt(0, "unforced text");
  showPrompt(1, "forced text");
  EXPECT_EQ(logText().find("unforced text"), std::string::npos);
  EXPECT_NE(logText().find("forced text"), std::string::npos);
  gWindowLayout.menuShown = true;
  setMenuPromptSource(nullptr);
}

// What a command says, posted into a slot or given to the prompt line, is what was said
// since a mark taken before it, until a blank or an answered question; the element's own
// prompt and a message posted before the mark are not.
TEST_F(MessagesWithLog, WhatACommandSaysIsKeptUntilABlankOrAnAnsweredQuestion) {
  setMenuPromptSource(promptSourceGivingHelp);
  gWindowLayout.menuShown = true;
  postMessage(1, "posted before the command", 1);
  struct Step {
    const char* what;
    std::function<void()> say;
    bool said;
  };
  const Step steps[] = {
      {"a message posted before, shown now", [] { postMessage(0, nullptr, -1); }, false},
      {"nothing", [] {}, false},
      {"a result posted", [] { postMessage(0, "Saved.", 1); }, true},
      {"a result posted and shown", [] { postMessage(0, "Saved.", 1); postMessage(0, nullptr, -1); }, true},
      {"a refusal on the prompt line", [] { showPrompt(1, "Error: refused."); }, true},
      {"the element's prompt", [] { showPrompt(0, ""); }, false},
      {"a refusal, then the element's prompt", [] { showPrompt(1, "Error: refused."); showPrompt(0, ""); }, true},
      {"a result, then a blank", [] { postMessage(0, "Saved.", 1); postMessage(0, nullptr, -1); showPrompt(0, " "); },
       false},
      {"a question answered", [] { postMessage(1, "Name?", 3); postMessage(0, nullptr, -1); forgetSaidMessage(); },
       false},
      {"a blank posted", [] { postMessage(0, " ", 3); }, false},
  };
  for (const Step& step : steps) {
    const long long mark = saidMessageMark();
    step.say();
    EXPECT_EQ(step.said, saidSince(mark)) << step.what;
    postMessage(0, nullptr, -1);
  }
  setMenuPromptSource(nullptr);
}

// ---------------------------------------------------------------- splitting and wrapping

TEST(MessageLayout, SplitsAtTildesIntoAtMostFiveLines) {
  struct Case { std::string text; std::vector<std::string> lines; };
  const Case cases[] = {
      {"one line", {"one line"}},
      {"a~b", {"a", "b"}},
      {"a~b~c~d~e~f", {"a", "b", "c", "d", "e~f"}},
      {"first\nsecond", {"first", "second"}},
      {"x~", {"x", ""}},
      {"", {""}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    int count = splitMessageLines(c.text, &lines);
    EXPECT_EQ(count, static_cast<int>(c.lines.size())) << "\"" << c.text << "\"";
    EXPECT_EQ(lines, c.lines) << "\"" << c.text << "\"";
  }
  // A text longer than 999 characters is cut there, at whole characters in either reading:
  // letters of two UTF-8 bytes, and Windows-1252 degree signs of one byte each.
  struct Long { std::string character; size_t bytes; };
  for (const Long& l : {Long{"m", 1}, Long{"\xc3\xa9", 2}, Long{"\xb0", 1}}) {
    std::string text;
    for (int i = 0; i < 1500; ++i) text += l.character;
    std::vector<std::string> lines;
    splitMessageLines(text, &lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], text.substr(0, kMaxMessageLength * l.bytes)) << l.character;
  }
}

TEST(MessageLayout, WrapsALongLineAtBlanksIntoAtMostFourLines) {
  struct Case { std::string text; int width; std::vector<std::string> lines; };
  const Case cases[] = {
      {"short", 100, {"short"}},
      {"aaaa bbbb cccc", 100, {"aaaa bbbb", "cccc"}},
      {"aaaa bbbb cccc", 90, {"aaaa bbbb", "cccc"}},
      {"aaaa bbbb cccc", 80, {"aaaa", "bbbb", "cccc"}},
      {"aaaa   bbbb", 60, {"aaaa", "bbbb"}},
      // The first word alone is too wide: break at the first blank all the same.
      {"toolongword next", 50, {"toolongword", "next"}},
      // No blank: nothing to break at.
      {"unbreakable", 50, {"unbreakable"}},
      // The fourth line keeps the rest, however wide.
      {"aa bb cc dd ee ff", 20, {"aa", "bb", "cc", "dd ee ff"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    int count = wrapMessageLine(c.text, c.width, &lines, tenPerCharacter);
    EXPECT_EQ(count, static_cast<int>(c.lines.size())) << "\"" << c.text << "\" in " << c.width;
    EXPECT_EQ(lines, c.lines) << "\"" << c.text << "\" in " << c.width;
  }
}

TEST(MessageLayout, WrapsWithTheMessageFontToTheBoxWidth) {
  const std::string text =
      "The selected file could not be read because its header names an unknown grid kind";
  const int width = 300 - 14;
  std::vector<std::string> lines;
  int count = wrapMessageLine(text, width, &lines);
  ASSERT_GE(count, 2) << "a line of " << measureMessageText(text) << " px must wrap";
  EXPECT_LE(count, kMaxWrappedLines);
  std::string joined;
  for (int i = 0; i < count; ++i) {
    if (i + 1 < count) {
      EXPECT_LE(measureMessageText(lines[i]), width) << lines[i];
    }
    joined += (i ? " " : "") + lines[i];
  }
  EXPECT_EQ(joined, text) << "wrapping must keep every word";
}

// A text too wide is cut in its middle, at whole letters (a letter of two UTF-8 bytes, of four,
// or of one Windows-1252 byte is one): its start (what it says) and its end (the end of a name,
// the reason after it) both stand, about "...".
TEST(MessageLayout, FitsTextByCuttingItsMiddle) {
  auto perLetter = [](const std::string& text) { return static_cast<int>(textCharacterCount(text)) * 10; };
  struct Case { std::string text; int width; std::string fitted; };
  const Case cases[] = {
      {"short.dat", 100, "short.dat"},
      {"exactly10c", 100, "exactly10c"},
      {"Error: refused in field.faces", 100, "Erro...ces"},
      {"Refused value cut", 140, "Refuse...e cut"},
      {"Error: \"abcdefghijklmnopqrstuvwxyzTAIL.vue\" is", 270, "Error: \"abcd...TAIL.vue\" is"},
      // No blank is left beside the "...".
      {"aaaa bbbbbbbbbbbbbbbbbbb cccc", 120, "aaaa...cccc"},
      {"\xc3\xa9t\xc3\xa9 \xc3\xa0 Montr\xc3\xa9" "al", 80, "\xc3\xa9t\xc3\xa9...al"},
      {"\xe9t\xe9 \xe0 Montr\xe9" "al", 80, "\xe9t\xe9...al"},
      {"\xf0\x9d\x84\x9e\xf0\x9d\x84\x9e\xf0\x9d\x84\x9e\xf0\x9d\x84\x9e\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 70,
       "\xf0\x9d\x84\x9e\xf0\x9d\x84\x9e...\xc3\xa9\xc3\xa9"},
      {"abcdef", 30, "..."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fitTextWithEllipsis(c.text, c.width, perLetter), c.fitted) << "\"" << c.text << "\" in " << c.width;
  }
  // A Windows-1252 start beside an end that reads as UTF-8 on its own: both read as the
  // letters they were in the whole text.
  const std::string mixed = "\xe9" + std::string(20, 'x') + "\xc3\xa9";
  const std::string fitted = fitTextWithEllipsis(mixed, 70, perLetter);
  const std::vector<unsigned int> read = readText(fitted).codePoints;
  ASSERT_EQ(read.size(), 7u) << fitted;
  EXPECT_EQ(read.front(), 0xe9u) << fitted;
  EXPECT_EQ(read[5], 0xc3u) << fitted;
  EXPECT_EQ(read[6], 0xa9u) << fitted;
}

// A single line too long for the box is wrapped into four lines; the fourth keeps the rest,
// cut in its middle: the message's first words and its last stay on show.
TEST(MessageLayout, ALongLineKeepsItsStartAndItsEndInTheBox) {
  std::string text = "Error: value refused";
  for (int i = 0; i < 40; ++i) text += " word" + std::to_string(i);
  text += " TAIL";
  const MessageLayout layout = layoutMessage(text, 310, 1.0f, tenPerCharacter);
  ASSERT_EQ(layout.lines.size(), 4u);
  EXPECT_EQ(0u, layout.lines[0].rfind("Error: value", 0)) << layout.lines[0];
  EXPECT_NE(std::string::npos, layout.lines[3].find("...")) << layout.lines[3];
  EXPECT_EQ(layout.lines[3].size() - 11, layout.lines[3].rfind("word39 TAIL")) << layout.lines[3];
  // Two refusals sharing the box, each on a line of its own, keep their starts and ends.
  std::vector<std::string> lines;
  splitMessageLines(joinMessages({"Error: first refusal " + std::string(60, 'x') + " first-end", "Error: second~refusal",
                                  "third~of~them", "fourth"}),
                    &lines);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(0u, lines[0].rfind("Error: first", 0)) << lines[0];
  EXPECT_EQ(lines[0].size() - 9, lines[0].rfind("first-end")) << lines[0];
}

TEST(MessageLayout, JoinsTheMessagesOfSeveralStepsSoThatEachIsSeen) {
  EXPECT_EQ(joinMessages({"only one~of two lines"}), "only one~of two lines");
  EXPECT_EQ(joinMessages({"Error reading a.bwd!", "Error opening~\"b.sann\"!"}),
            "Error reading a.bwd!~Error opening~\"b.sann\"!")
      << "together in five lines: line under line";
  // Seven lines in all: each message on one line of its own.
  std::vector<std::string> lines;
  const std::string many = joinMessages({"one~a", "two~b", "three~c", "four"});
  ASSERT_EQ(splitMessageLines(many, &lines), 4);
  EXPECT_EQ(lines[0], "one a");
  EXPECT_EQ(lines[3], "four");
  // More messages than lines: the last line counts the rest.
  const std::string more = joinMessages({"1~a", "2~b", "3~c", "4~d", "5~e", "6~f"});
  ASSERT_EQ(splitMessageLines(more, &lines), 5);
  EXPECT_EQ(lines[3], "4 d");
  EXPECT_EQ(lines[4], "and 2 more.");
}

TEST(MessageLayout, PlacesLinesOnTheirBaselinesAndCentresThem) {
  const std::vector<std::vector<int>> baselines = {
      {939}, {945, 926}, {951, 932, 913}, {953, 935, 917, 899}, {957, 939, 921, 903, 885}};
  const std::string texts[] = {"a", "a~b", "a~b~c", "a~b~c~d", "a~b~c~d~e"};
  for (int n = 1; n <= 5; ++n) {
    MessageLayout layout = layoutMessage(texts[n - 1], 310, 1.0f, tenPerCharacter);
    EXPECT_EQ(layout.lines.size(), static_cast<size_t>(n));
    EXPECT_EQ(layout.baselines, baselines[n - 1]) << n << " lines";
  }
  // Widest line 100 px in a 310 px window at scale 1: offset 105, x = 1075.
  EXPECT_EQ(layoutMessage("0123456789~ab", 310, 1.0f, tenPerCharacter).x, 1075);
  // Scale 2 halves the offset: (620 - 100) / 2 / 2 = 130.
  EXPECT_EQ(layoutMessage("0123456789", 620, 2.0f, tenPerCharacter).x, 1100);
  // A line wider than the inside of the box (290 of 310 px at scale 1) is cut in its middle for
  // "...", and stands inside the box.
  const MessageLayout cut = layoutMessage(std::string(20, 'w') + std::string(11, 'e') + "~x", 310, 1.0f,
                                          tenPerCharacter);
  EXPECT_EQ(cut.lines[0], std::string(13, 'w') + "..." + std::string(2, 'w') + std::string(11, 'e'));
  EXPECT_EQ(cut.x, 980);
  // A name without a blank after the first wrap is cut the same way.
  const MessageLayout name = layoutMessage("ignored: " + std::string(40, 'n'), 310, 1.0f, tenPerCharacter);
  ASSERT_EQ(name.lines.size(), 2u);
  EXPECT_EQ(name.lines[0], "ignored:");
  EXPECT_EQ(name.lines[1], std::string(13, 'n') + "..." + std::string(13, 'n'));
  EXPECT_GE(name.x, kMessageBoxLeft);
  // One long line is wrapped to the inside of the box.
  MessageLayout wrapped = layoutMessage(std::string(20, 'a') + " " + std::string(20, 'b') +
                                            " " + std::string(20, 'c'),
                                        310, 1.0f, tenPerCharacter);
  EXPECT_EQ(wrapped.lines.size(), 3u);
  EXPECT_EQ(wrapped.baselines, baselines[2]);
}

// ---------------------------------------------------------------- platform and files

TEST(MessagesPlatform, IsPlatformComparesAPrefixOfThisPlatformsName) {
  struct Case { const char* name; bool expected; };
  const Case cases[] = {{"Linux", true}, {"Li", true}, {"Linuxes", false},
                        {"MSWindows", false}, {"Silicon Graphics", false}, {nullptr, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(isPlatform(c.name), c.expected) << (c.name ? c.name : "(null)");
  }
}

TEST(MessagesFileAccess, ChecksTheNamedModes) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  std::string readable = dir.file("readable.dat");
  writeFile(readable, "1 2 3\n");
  std::string missing = dir.file("missing.dat");
  std::string inMissingDir = dir.file("no/such/dir/new.dat");

  struct Case { std::string path; const char* modes; int expected; };
  const Case cases[] = {
      {missing, "rf", 0},
      {readable, "rf", 257},
      {readable, "f", 1},
      {readable, "r", 256},
      {readable, "w", 16},
      {readable, "x", 4096},
      {readable, "xrwf", 4096 + 256 + 16 + 1},
      {missing, "w", 16},
      {missing, "x", 0},
      {inMissingDir, "w", 0},
      {readable, "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(checkFileAccess(c.path.c_str(), c.modes), c.expected)
        << c.path << " with \"" << c.modes << "\"";
  }
  EXPECT_FALSE(fs::exists(missing)) << "the write test must remove the file it made";
  EXPECT_EQ(readAll(readable), "1 2 3\n") << "the write test must not change a file";
}

namespace {

// An unreadable, unwritable file exists and nothing more; a read-only directory takes no
// new file. The directory is the child's own, so that it can make and lock it.
std::string permissionChecks() {
  std::string failures;
  // A temporary directory of the system's, which every user may write in.
  setenv("TMPDIR", "/tmp", 1);
  TempDir dir;
  if (dir.path().empty()) return "no temporary directory for the checking user";
  const std::string locked = dir.file("locked.dat");
  writeFile(locked, "x");
  fs::permissions(locked, fs::perms::none);
  const int lockedBits = checkFileAccess(locked.c_str(), "rwxf");
  if (lockedBits != 1)
    failures += "a file without permissions gave " + std::to_string(lockedBits) + " for \"rwxf\", not 1; ";
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
  const int newBits = checkFileAccess(dir.file("new.dat").c_str(), "w");
  if (newBits != 0)
    failures += "a read-only directory gave " + std::to_string(newBits) + " for a new file with \"w\", not 0; ";
  return failures;
}

}  // namespace

// Run as an ordinary user, whom the bits bind even when the test runs as root.
TEST(MessagesFileAccess, RefusesWhatPermissionsForbid) {
  EXPECT_EQ(testsupport::runAsOrdinaryUser({}, permissionChecks), "");
}

TEST(MessagesFileAccess, WithoutAPathTestsTheCurrentDirectory) {
  TempDir dir;
  fs::path previous = fs::current_path();
  fs::current_path(dir.path());
  EXPECT_EQ(checkFileAccess(nullptr, "w"), 16);
  EXPECT_EQ(checkFileAccess(nullptr, "rfx"), 0) << "only w has a meaning without a path";
  EXPECT_TRUE(fs::is_empty(dir.path())) << "the probe file must be removed";
  fs::current_path(previous);
}

TEST(MessagesFileAccess, ErrorTextsNameTheFirstFailingMode) {
  struct Case { const char* path; const char* modes; std::string text; };
  const Case cases[] = {
      {"/data/x/model.faces", "rf",
       "Error: \"model.faces\"~cannot be found in~specified directory."},
      {"/data/x/model.faces", "r",
       "Error: \"model.faces\"~does not have read~permission."},
      {"out.vue", "w", "Error: \"out.vue\"~does not have write~permission."},
      {"/nonexistent/o3.jpg", "w", "Error: Directory~\"/nonexistent\"~does not exist."},
      {"/proc/version/o3.jpg", "w", "Error: \"/proc/version\"~is not a directory."},
      {"/tmp/o3.jpg", "w", "Error: \"o3.jpg\"~does not have write~permission."},
      {"/tmp", "w", "Error: \"tmp\" is~a folder, not a file:~it cannot be written."},
      {"/dev/null", "w", "Error: \"null\" is~a device, not a file:~it cannot be written."},
      {nullptr, "w", "Error: Directory does not~have write permission."},
      {nullptr, "fr", ""},
      {"model.faces", "x", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(accessErrorText(c.path, c.modes), c.text)
        << (c.path ? c.path : "(null)") << " with \"" << c.modes << "\"";
  }
}

// ---------------------------------------------------------------- fatal errors and questions

TEST(MessagesFatalError, LogsShowsTheCutTextAndEndsWithStatusOne) {
  TempDir dir;
  std::string logPath = dir.file("fatal.log");
  std::string longTail(200, 'z');
  EXPECT_EXIT(
      {
        setenv("QUARRY_NONINTERACTIVE", "1", 1);
        gLog = new LogFile(logPath.c_str());
        fatalError("Unable to create menu window " + longTail);
      },
      ::testing::ExitedWithCode(1),
      "Quarry:Error: quarry: Unable to create menu window z{62}\n");
  std::string logged = readAll(logPath);
  EXPECT_NE(logged.find("Unable to create menu window " + longTail), std::string::npos)
      << "the log keeps the whole text; log was: " << logged;
}

TEST(MessagesOverwrite, AsksOnlyForAnExistingFileAndTakesAnswersBeginningWithY) {
  TempDir dir;
  std::string existing = dir.file("view.vue");
  writeFile(existing, "azimuth 30\n");
  static std::string sQuestion;
  static std::string sAnswer;
  static int sAsked = 0;
  sAsked = 0;
  gWindowLayout.menuShown = true;
  setAnswerPrompt([](const std::string& question, int y, std::string* answer) {
    ++sAsked;
    sQuestion = question;
    EXPECT_EQ(y, 960) << "asked in the menu window's message box";
    *answer = sAnswer;
    return sAnswer.empty() ? 0 : 1;
  });
  EXPECT_TRUE(confirmOverwrite(dir.file("new.vue"), kMenuWindowId));
  EXPECT_EQ(sAsked, 0) << "no question for a file that does not exist";

  struct Case { const char* answer; bool overwrite; };
  const Case cases[] = {{"y", true}, {"yes", true}, {"n", false}, {"", false},
                        {" y", false}};
  for (const Case& c : cases) {
    sAnswer = c.answer;
    EXPECT_EQ(confirmOverwrite(existing, kMenuWindowId), c.overwrite)
        << "answer \"" << c.answer << "\"";
  }
  EXPECT_EQ(sQuestion, "\"view.vue\"~exists in directory. Do you~wish to overwrite? (y/n) >");
  setAnswerPrompt(nullptr);
  // Without a prompt the question goes to a yes/no box, answered no when nobody can answer.
  setenv("QUARRY_NONINTERACTIVE", "1", 1);
  EXPECT_FALSE(confirmOverwrite(existing, kMenuWindowId));
  EXPECT_EQ(readAll(existing), "azimuth 30\n");
}
