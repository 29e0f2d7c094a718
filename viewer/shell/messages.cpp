#include "viewer/shell/messages.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "data/input_file.h"
#include "data/paths.h"
#include "data/held_files.h"
#include "data/replacing_file.h"
#include "data/sv_alloc.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text_encoding.h"
#include "viewer/commands/commands.h"
#include "viewer/menus/menu_system.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/startup.h"
#include "viewer/shell/windows.h"

// ---------------------------------------------------------------- state

MessageSlot gMessageSlots[3];
int gMenuActionState = -1;

namespace {

bool gHasLastMessage = false;
std::string gLastMessage;
// A failed load posted and not shown yet, and the one shown while nothing else has been.
std::string gFailureToShow;
std::string gStandingFailure;
// The kinds they are shown with.
int gFailureToShowKind = 1;
int gStandingKind = 1;
MenuPromptSource gMenuPromptSource = nullptr;
MenuStatusBoxPainter gMenuStatusBoxPainter = nullptr;
MenuMessageAreaClearer gMenuMessageAreaClearer = nullptr;
AnswerPrompt gAnswerPrompt = nullptr;

// The message font.
constexpr int kMessageFont = 4;

// A message said by a command, with the count of messages said when it was; a count of 0 is
// nothing said (a blank, an answered question).
struct SaidMessage {
  std::string text;
  int kind = 0;
  long long serial = 0;
};
long long gSaidCount = 0;
SaidMessage gLastSaid;
// What the standing failure was when it was said.
SaidMessage gStandingSaid;

// The text shown or given to the prompt line becomes the last said, as the box holds it (cut
// at whole characters); a blank says nothing.
void noteSaid(const std::string& text, int kind, long long serial) {
  if (isBlankMessage(text)) {
    gLastSaid = SaidMessage();
  } else {
    gLastSaid = SaidMessage{textPrefix(text, kMaxMessageLength), kind, serial};
  }
}

}  // namespace

void setMenuPromptSource(MenuPromptSource source) { gMenuPromptSource = source; }
void setMenuStatusBoxPainter(MenuStatusBoxPainter painter) { gMenuStatusBoxPainter = painter; }
void setMenuMessageAreaClearer(MenuMessageAreaClearer clearer) {
  gMenuMessageAreaClearer = clearer;
}
void setAnswerPrompt(AnswerPrompt prompt) { gAnswerPrompt = prompt; }

int askInstalledAnswerPrompt(const std::string& question, int y, std::string* answer) {
  return gAnswerPrompt != nullptr ? gAnswerPrompt(question, y, answer) : 0;
}

// ---------------------------------------------------------------- slots

std::string postedMessageText(int slot) {
  if (slot < 1 || slot > 3 || !gMessageSlots[slot - 1].filled) return std::string();
  return gMessageSlots[slot - 1].text;
}

std::string joinMessages(const std::vector<std::string>& texts) {
  int lines = 0;
  std::string joined;
  for (const std::string& text : texts) {
    std::vector<std::string> parts;
    lines += splitMessageLines(text, &parts);
    joined += (joined.empty() ? "" : "~") + text;
  }
  if (lines <= kMaxMessageLines) return joined;
  joined.clear();
  const size_t shown = texts.size() <= static_cast<size_t>(kMaxMessageLines) ? texts.size() : kMaxMessageLines - 1;
  for (size_t i = 0; i < shown; ++i) {
    std::string line = texts[i];
    for (char& c : line) {
      if (c == '~' || c == '\n') c = ' ';
    }
    joined += (joined.empty() ? "" : "~") + fitMessageText(line);
  }
  if (shown < texts.size()) joined += "~and " + std::to_string(texts.size() - shown) + " more.";
  return joined;
}

const char* postMessage(int kind, const char* text, int slot) {
  if (text) {
    if (slot < 1 || slot > 3) return nullptr;
    MessageSlot& target = gMessageSlots[slot - 1];
    target.filled = true;
    target.text = text;
    target.kind = kind;
    target.said = ++gSaidCount;
    return target.text.c_str();
  }
  for (int index = 2; index >= 0; --index) {
    if (!gMessageSlots[index].filled) continue;
    // Copied first: showing may post again (the log, a prompt), and the slots are emptied.
    std::string shown = gMessageSlots[index].text;
    int shownKind = gMessageSlots[index].kind;
    const long long said = gMessageSlots[index].said;
    for (MessageSlot& each : gMessageSlots) each = MessageSlot();
    noteSaid(shown, shownKind, said);
    showMessageBox(shown, shownKind);
    return nullptr;
  }
  for (MessageSlot& each : gMessageSlots) each = MessageSlot();
  return nullptr;
}

void writeFailedLoadLine(const std::string& text) { writeProgramLine(textPrefix(text, kMaxMessageLength), false); }

void reportFailedLoad(const std::string& text, int slot) {
  writeFailedLoadLine(text);
  postStandingMessage(1, text, slot);
}

void postStandingMessage(int kind, const std::string& text, int slot) {
  if (slot < 1 || slot > 3) return;
  gFailureToShow = textPrefix(text, kMaxMessageLength);
  gFailureToShowKind = kind;
  postMessage(kind, text.c_str(), slot);
}

std::string unreadableLoadText(const std::string& given, const std::string& path) {
  const std::string reason = describeUnreadableInput(path.c_str());
  if (reason.empty()) return "";
  // A folder, a pipe or a device is said as every reader says it.
  const std::string what = "it is ";
  if (reason.rfind(what, 0) == 0) return "\"" + given + "\" is " + reason.substr(what.size()) + ";~it is not read.";
  return "Error: cannot read~\"" + given + "\":~" + reason + ".";
}

bool refuseInaccessibleLoad(const std::string& given, const std::string& path, int slot) {
  const std::string reason = describeUnreadableInput(path.c_str());
  if (reason.empty()) return false;
  // A missing file and one without read permission are said in the access check's words;
  // standard error names the file as given and the reason beside them.
  const char* modes = reason == std::strerror(ENOENT) ? "f" : reason == std::strerror(EACCES) ? "r" : nullptr;
  if (modes == nullptr) return refuseUnreadableLoad(given, path, slot);
  const std::string text = accessErrorText(path.c_str(), modes);
  beep();
  writeFailedLoadLine(text + "~(" + given + ": " + reason + ")");
  postStandingMessage(1, text, slot);
  return true;
}

bool refuseUnreadableLoad(const std::string& given, const std::string& path, int slot) {
  const std::string text = unreadableLoadText(given, path);
  if (text.empty()) return false;
  beep();
  reportFailedLoad(text, slot);
  return true;
}

void refuseWrongKindLoad(const std::string& given, const char* keyword, int slot) {
  beep();
  reportFailedLoad("Error: \"" + given + "\" is not~a file " + keyword + " takes:~not loaded.", slot);
}

const std::string& standingFailure() { return gStandingFailure; }

void showStandingFailure(const std::string& text) {
  if (text.empty()) return;
  showMessageBoxAgain(text, gStandingKind);
  gStandingFailure = text;
  // Said again, as it was said then.
  gLastSaid = gStandingSaid.text == textPrefix(text, kMaxMessageLength) ? gStandingSaid : SaidMessage();
}

bool isBlankMessage(const std::string& text) { return text.find_first_not_of(" \t~\r\n") == std::string::npos; }

namespace {

std::vector<std::string> gNoticesAfterAction;
// The text showNoticesAfterAction put in the box last.
std::string gNoticesShown;

// A text as its words run, its line breaks as blanks: a text the box shows with others, each
// on one line, is still found in it.
std::string asOneLine(std::string text) {
  for (char& c : text) {
    if (c == '~' || c == '\n') c = ' ';
  }
  return text;
}

}  // namespace

void noteAfterAction(const std::string& text) {
  if (isBlankMessage(text)) return;
  if (std::find(gNoticesAfterAction.begin(), gNoticesAfterAction.end(), text) == gNoticesAfterAction.end())
    gNoticesAfterAction.push_back(text);
}

void showNoticesAfterAction() {
  if (gNoticesAfterAction.empty()) return;
  // What the action posted and has not shown comes first.
  if (hasPendingMessage()) postMessage(0, nullptr, -1);
  std::vector<std::string> notices;
  notices.swap(gNoticesAfterAction);
  const std::string shown = shownMessageText();
  if (!shown.empty() && shown == gNoticesShown) return;
  std::vector<std::string> texts;
  if (!isBlankMessage(shown)) texts.push_back(shown);
  const std::string shownWords = asOneLine(shown);
  bool added = false;
  for (const std::string& notice : notices) {
    if (shownWords.find(asOneLine(notice)) != std::string::npos) continue;
    texts.push_back(notice);
    added = true;
  }
  if (!added) return;
  gNoticesShown = joinMessages(texts);
  showStandingFailure(gNoticesShown);
}

long long saidMessageMark() { return gSaidCount; }

long long countSaidMessage() { return ++gSaidCount; }

bool saidSince(long long mark) {
  for (int index = 2; index >= 0; --index) {
    const MessageSlot& slot = gMessageSlots[index];
    if (slot.filled) return slot.said > mark && !isBlankMessage(slot.text);
  }
  return gLastSaid.serial > mark;
}

void showSaidMessage() {
  if (hasPendingMessage() || gLastSaid.serial == 0) return;
  const SaidMessage said = gLastSaid;
  showMessageBoxAgain(said.text, said.kind);
}

void forgetSaidMessage() { gLastSaid = SaidMessage(); }

MessageVoice statusBoxVoice() {
  MessageVoice voice;
  voice.saidSince = saidSince;
  voice.showAgain = showSaidMessage;
  voice.holdsPromptLine = true;
  return voice;
}

void runElementCommand(const std::function<void()>& command, const std::function<void(bool said)>& finish,
                       const MessageVoice& voice) {
  const long long mark = saidMessageMark();
  if (command) command();
  const bool said = voice.saidSince != nullptr && voice.saidSince(mark);
  if (!said) {
    if (finish) finish(false);
    return;
  }
  // The redraws' prompt (the element's done message) is passed over: what the command said
  // is shown after them.
  if (voice.holdsPromptLine) gMenuActionState = -999;
  if (finish) finish(true);
  if (voice.holdsPromptLine) gMenuActionState = -1;
  if (voice.showAgain != nullptr) voice.showAgain();
}

bool hasPendingMessage() {
  for (const MessageSlot& slot : gMessageSlots) {
    if (slot.filled) return true;
  }
  return false;
}

void clearMessages() {
  for (MessageSlot& slot : gMessageSlots) slot = MessageSlot();
  // A failure posted and held to be shown later still stands once shown.
  gStandingFailure.clear();
  gMenuActionState = -1;
}

HeldMessages::HeldMessages() {
  for (int i = 0; i < 3; ++i) {
    slots_[i] = gMessageSlots[i];
    gMessageSlots[i] = MessageSlot();
  }
}

void HeldMessages::release() {
  for (int i = 0; i < 3; ++i) {
    if (slots_[i].filled) gMessageSlots[i] = slots_[i];
    slots_[i] = MessageSlot();
  }
}

void HeldMessages::discard() {
  for (MessageSlot& slot : slots_) slot = MessageSlot();
}

// ---------------------------------------------------------------- layout

int measureMessageText(const std::string& text) {
  return measureTextInFont(kMessageFont, text);
}

int splitMessageLines(const std::string& text, std::vector<std::string>* lines) {
  lines->clear();
  std::string rest = textPrefix(text, kMaxMessageLength);
  while (static_cast<int>(lines->size()) < kMaxMessageLines - 1) {
    size_t end = rest.find('~');
    if (end == std::string::npos) end = rest.find('\n');
    if (end == std::string::npos) break;
    lines->push_back(rest.substr(0, end));
    rest.erase(0, end + 1);
  }
  lines->push_back(rest);
  return static_cast<int>(lines->size());
}

int wrapMessageLine(const std::string& text, int width, std::vector<std::string>* lines,
                    const TextMeasure& measure) {
  lines->clear();
  std::string rest = textPrefix(text, kMaxMessageLength);
  while (true) {
    bool lastAllowed = static_cast<int>(lines->size()) == kMaxWrappedLines - 1;
    if (lastAllowed || measure(rest) <= width) break;
    // The last blank before which the line still fits, else the first blank.
    size_t breakAt = std::string::npos;
    size_t firstBlank = std::string::npos;
    for (size_t i = 0; i < rest.size(); ++i) {
      if (rest[i] != ' ') continue;
      if (firstBlank == std::string::npos) firstBlank = i;
      if (i > 0 && rest[i - 1] != ' ' && measure(rest.substr(0, i)) <= width) breakAt = i;
    }
    if (breakAt == std::string::npos) breakAt = firstBlank;
    if (breakAt == std::string::npos) break;  // one word: nowhere to break
    std::string line = rest.substr(0, breakAt);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    size_t next = rest.find_first_not_of(' ', breakAt);
    if (next == std::string::npos) {
      rest = line;  // only blanks followed: the line is the end
      break;
    }
    lines->push_back(line);
    rest.erase(0, next);
  }
  lines->push_back(rest);
  return static_cast<int>(lines->size());
}

namespace {

// The text with its middle left out for "...": its first (kept + 1) / 2 and its last kept / 2
// characters, each read as in the whole text, without blanks beside the "...".
std::string textAroundEllipsis(const std::string& text, size_t characters, size_t kept) {
  std::string head = textPrefix(text, (kept + 1) / 2);
  std::string tail = kept / 2 > 0 ? textSlice(text, characters - kept / 2) : std::string();
  while (!head.empty() && (head.back() == ' ' || head.back() == '\t')) head.pop_back();
  const size_t start = tail.find_first_not_of(" \t");
  tail.erase(0, start == std::string::npos ? tail.size() : start);
  return joinTexts({head, "...", tail});
}

}  // namespace

std::string fitTextWithEllipsis(const std::string& text, int width,
                                const TextMeasure& measure) {
  if (measure(text) <= width) return text;
  // The most characters kept around the "..." that fit: the widths grow with the count, so
  // the search halves it each step.
  const size_t characters = textCharacterCount(text);
  size_t fits = 0, tooMany = characters;
  while (tooMany - fits > 1) {
    const size_t middle = fits + (tooMany - fits) / 2;
    if (measure(textAroundEllipsis(text, characters, middle)) <= width) {
      fits = middle;
    } else {
      tooMany = middle;
    }
  }
  return textAroundEllipsis(text, characters, fits);
}

std::string fitMessageText(const std::string& text) {
  int width = gMenuWindowGeometry.width > 0 ? gMenuWindowGeometry.width : getMenuPanelWidth();
  return fitTextWithEllipsis(text, width - 25);
}

MessageLayout layoutMessage(const std::string& text, int menuWidth, float menuScaleX,
                            const TextMeasure& measure) {
  static const int kBaselineOffsets[kMaxMessageLines][kMaxMessageLines] = {
      {46}, {40, 59}, {34, 53, 72}, {32, 50, 68, 86}, {28, 46, 64, 82, 100}};
  MessageLayout layout;
  // The inside of the box in pixels of the menu window.
  const int inside = menuScaleX > 0.0f
                         ? static_cast<int>(static_cast<float>(kMessageBoxRight - kMessageBoxLeft) * menuScaleX)
                         : menuWidth - 20;
  splitMessageLines(text, &layout.lines);
  if (layout.lines.size() == 1) {
    std::string single = layout.lines[0];
    wrapMessageLine(single, inside, &layout.lines, measure);
  }
  for (std::string& line : layout.lines) line = fitTextWithEllipsis(line, inside, measure);
  int widest = 0;
  for (const std::string& line : layout.lines) widest = std::max(widest, measure(line));
  float offset = menuScaleX > 0.0f
                     ? static_cast<float>(menuWidth - widest) * 0.5f / menuScaleX
                     : 0.0f;
  layout.x = offset >= 5.0f ? 970 + static_cast<int>(offset) : 975;
  int count = static_cast<int>(layout.lines.size());
  for (int i = 0; i < count; ++i) {
    layout.baselines.push_back(985 - kBaselineOffsets[count - 1][i]);
  }
  return layout;
}

// ---------------------------------------------------------------- platform and files

bool isPlatform(const char* name) {
  if (!name) return false;
  std::string platform = getPlatformName();
  std::string prefix = name;
  return platform.compare(0, prefix.size(), prefix) == 0 && prefix.size() <= platform.size();
}

namespace {

std::string baseNameOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool canOpen(const std::string& path, const char* mode) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    // A directory cannot be opened as a file; its own access is what counts.
    return false;
  }
  // Only a regular file is read or written in place: the open of a pipe nobody writes would
  // wait for good, and a device is no file of the user's. Such a path is named once, here.
  FILE* file = nullptr;
  if (std::strchr(mode, '+') == nullptr) {
    file = openInputFile(path, mode);
  } else if (describeNonRegularInput(path.c_str()).empty()) {
    file = std::fopen(path.c_str(), mode);
  }
  if (!file) return false;
  std::fclose(file);
  return true;
}

// Whether a new file can be made at path: made exclusively, then removed.
bool canCreate(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "wx");
  if (!file) return false;
  std::fclose(file);
  std::remove(path.c_str());
  return true;
}

bool hasLetter(const char* modes, char letter) {
  if (!modes) return false;
  for (const char* p = modes; *p; ++p) {
    if (*p == letter) return true;
  }
  return false;
}

}  // namespace

int checkFileAccess(const char* path, const char* modes) {
  int bits = 0;
  if (!path) {
    if (hasLetter(modes, 'w')) {
      std::string probe = "writetmp_" + std::to_string(platformProcessId()) + ".txt";
      if (canCreate(probe)) bits |= kAccessWrite;
    }
    return bits;
  }
  std::string file = path;
  std::error_code error;
  bool exists = std::filesystem::exists(file, error);
  if (hasLetter(modes, 'w')) {
    // What stands at the name is judged as the one writer judges it: what is no file (a
    // folder, a pipe, a device, a loop of links) is never written; the user's own link to no
    // file yet is judged by the file it points to, which the write makes; another user's
    // entry in a sticky folder is never written over, whoever may open it.
    const OutputName looked = lookAtOutputName(file);
    bool writable = false;
    if (looked.refusedKind.empty()) {
      writable = looked.danglingLink ? canCreate(looked.reached)
                 : exists           ? canOpen(file, "r+b") && !platformIsOthersEntryInStickyDirectory(file)
                                    : canCreate(file);
    }
    if (writable) bits |= kAccessWrite;
  }
  if (hasLetter(modes, 'x') && exists && canOpen(file, "r+b")) bits |= kAccessReadWrite;
  if (hasLetter(modes, 'r') && exists && canOpen(file, "rb")) bits |= kAccessRead;
  if (hasLetter(modes, 'f') && exists) bits |= kAccessExists;
  return bits;
}

std::string accessErrorText(const char* path, const char* modes) {
  if (hasLetter(modes, 'f') && path) {
    return "Error: \"" + baseNameOf(path) + "\"~cannot be found in~specified directory.";
  }
  if (hasLetter(modes, 'r') && path) {
    return "Error: \"" + baseNameOf(path) + "\"~does not have read~permission.";
  }
  if (hasLetter(modes, 'w')) {
    if (!path) return "Error: Directory does not~have write permission.";
    // A file cannot be made where its directory is missing: that, not a permission, is
    // what the user has to mend.
    if (const std::string folder = outputFolderRefusal(path); !folder.empty()) return folder;
    // What no answer or permission could change is said as it is (a folder that takes no new
    // file among it: the folder is what the user may not write).
    if (const std::string refused = refusalBeforeAsking(path); !refused.empty()) return refused;
    // The user's own link to no file yet is judged by that file: where it cannot be made,
    // the link's target is what is said.
    if (const OutputName looked = lookAtOutputName(path); looked.danglingLink) {
      return "Error: \"" + baseNameOf(path) + "\" is a link~whose target \"" + baseNameOf(looked.reached) +
             "\"~cannot be made.";
    }
    // A new name the system refuses for another reason than a permission (a name longer
    // than the file system takes, a read-only or full file system) is said in its words.
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
      errno = 0;
      const int code = canCreate(path) ? 0 : errno;
      if (code != 0 && code != EACCES && code != EPERM && code != EEXIST)
        return "Error: \"" + baseNameOf(path) + "\"~cannot be written:~" + std::strerror(code) + ".";
    }
    return "Error: \"" + baseNameOf(path) + "\"~does not have write~permission.";
  }
  return "";
}

void reportAccessError(const char* path, const char* modes, int beepFirst) {
  if (beepFirst) beep();
  std::string text = accessErrorText(path, modes);
  if (text.empty()) return;
  // The refused file is said on standard error too, whichever command refused it.
  writeFailedLoadLine(text);
  showPrompt(1, text);
}

// ---------------------------------------------------------------- showing

namespace {

// Whether the message goes over the main model window instead of the menu window: with the
// menu panel hidden, or in full-screen mode (without deferred drawing) for a flagged one.
bool drawsOverModelWindow(int flag) {
  return !gWindowLayout.menuShown || (gFullScreen && !gDeferredMode && flag != 0);
}

// The window the message goes to exists. Without the menu panel there is no menu window at
// all, and the message goes over the main model window, so that it is still seen.
bool messageWindowExists(bool overModel) {
  if (overModel) return getWindowHandle(gMainWindowId) != nullptr;
  return getWindowHandle(kMenuWindowId) != nullptr;
}

// Width and x scale of the message box: the menu window's, or, when it was never made,
// those it would have.
void messageBoxSize(int* width, float* scaleX) {
  if (gMenuWindowGeometry.width > 0) {
    *width = gMenuWindowGeometry.width;
    *scaleX = gMenuWindowGeometry.scaleX;
  } else {
    *width = getMenuPanelWidth();
    *scaleX = static_cast<float>(*width) / 310.0f;
  }
}

void drawStatusBox() {
  if (gMenuStatusBoxPainter) {
    gMenuStatusBoxPainter();
    return;
  }
  setColorRgb(gMenuColors.panel[0], gMenuColors.panel[1], gMenuColors.panel[2]);
  fillRect(978, 868, 1272, 992);
}

// The 2D projection of the virtual screen over the main model window; popModelOverlay
// undoes it.
void pushModelOverlay() {
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(-0.5, 1280.5, -0.5, 1024.5, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
}

// Text goes on top of whatever the window shows: no lighting, no depth test (a model drawn
// nearer than the text's depth would hide it), no stipple. glPopAttrib ends it.
void beginPlainDrawing() {
  glPushAttrib(GL_ENABLE_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_POLYGON_STIPPLE);
  glDisable(GL_LINE_STIPPLE);
}

// Keeps what is drawn next inside the status box's painted area (fillRect 978, 868, 1272,
// 992 of the current projection), which every message paints anew: no part of a message can
// stay behind outside it. glPopAttrib ends it.
void clipToStatusBox() {
  glPushAttrib(GL_SCISSOR_BIT);
  GLdouble model[16], projection[16];
  GLint viewport[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, model);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  GLdouble x0 = 0, y0 = 0, x1 = 0, y1 = 0, z = 0;
  if (gluProject(978.0, 868.0, 0.0, model, projection, viewport, &x0, &y0, &z) != GL_TRUE ||
      gluProject(1272.0, 992.0, 0.0, model, projection, viewport, &x1, &y1, &z) != GL_TRUE) {
    return;
  }
  const int left = static_cast<int>(std::lround(std::min(x0, x1)));
  const int bottom = static_cast<int>(std::lround(std::min(y0, y1)));
  const int right = static_cast<int>(std::lround(std::max(x0, x1)));
  const int top = static_cast<int>(std::lround(std::max(y0, y1)));
  glScissor(left, bottom, std::max(0, right - left + 1), std::max(0, top - bottom + 1));
  glEnable(GL_SCISSOR_TEST);
}

void popModelOverlay() {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

}  // namespace

void drawMessageLayout(const MessageLayout& layout) {
  selectFont(kMessageFont);
  for (size_t i = 0; i < layout.lines.size(); ++i) {
    drawGlText(layout.lines[i], static_cast<float>(layout.x),
               static_cast<float>(layout.baselines[i]));
  }
}

void showMessageBox(const std::string& text, int flag) {
  const std::string message = textPrefix(text, kMaxMessageLength);
  const bool blank = isBlankMessage(message);
  if (!blank) logLine(message.c_str(), 1);
  if (!gFailureToShow.empty() && message == gFailureToShow) {
    gStandingFailure = message;
    gStandingKind = gFailureToShowKind;
    gStandingSaid = gLastSaid.text == message ? gLastSaid : SaidMessage{message, flag, 0};
    gFailureToShow.clear();
  } else if (!blank) {
    gStandingFailure.clear();
  }
  showMessageBoxAgain(message, flag);
}

void showMessageBoxAgain(const std::string& text, int flag) {
  const std::string message = textPrefix(text, kMaxMessageLength);
  bool overModel = drawsOverModelWindow(flag);
  if (!messageWindowExists(overModel)) {
    gMenuActionState = -1;
    return;
  }
  int previousWindow = getCurrentWindow();
  int previousFront = 0;
  bool switchedToFront = false;
  if (overModel) {
    if (gMenuMessageAreaClearer) gMenuMessageAreaClearer(1);
    makeWindowCurrent(gMainWindowId);
    beginPlainDrawing();
    previousFront = switchToFrontBuffer(gMainWindowId, 1);
    pushModelOverlay();
    if (!gMenuMessageAreaClearer) {
      // The area of the last message, cleared to the window's background.
      GLfloat background[4] = {0.0f, 0.0f, 0.0f, 0.0f};
      glGetFloatv(GL_COLOR_CLEAR_VALUE, background);
      glColor3f(background[0], background[1], background[2]);
      fillRect(978, 868, 1272, 992);
    }
    setColorRgb(255, 255, 255);
  } else {
    makeWindowCurrent(kMenuWindowId);
    beginPlainDrawing();
    GLint drawBuffer = GL_FRONT;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    if (drawBuffer == GL_BACK) {
      glDrawBuffer(GL_FRONT);
      switchedToFront = true;
    }
    drawStatusBox();
    setColorRgb(gMenuColors.message[0], gMenuColors.message[1], gMenuColors.message[2]);
  }
  gLastMessage = message;
  gHasLastMessage = true;
  int boxWidth = 0;
  float boxScaleX = 1.0f;
  messageBoxSize(&boxWidth, &boxScaleX);
  MessageLayout layout = layoutMessage(message, boxWidth, boxScaleX);
  clipToStatusBox();
  drawMessageLayout(layout);
  glPopAttrib();
  glFlush();
  glPopAttrib();
  if (overModel) {
    popModelOverlay();
    restoreDrawBuffer(gMainWindowId, previousFront);
  } else if (switchedToFront) {
    glFlush();
    glDrawBuffer(GL_BACK);
  }
  gMenuActionState = -1;
  if (previousWindow != getCurrentWindow() && getWindowHandle(previousWindow) != nullptr) {
    makeWindowCurrent(previousWindow);
  }
}

void passPostedMessage() {
  for (int index = 2; index >= 0; --index) {
    if (!gMessageSlots[index].filled) continue;
    const std::string message = textPrefix(gMessageSlots[index].text, kMaxMessageLength);
    if (!isBlankMessage(message)) logLine(message.c_str(), 1);
    break;
  }
  for (MessageSlot& each : gMessageSlots) each = MessageSlot();
  gMenuActionState = -1;
}

bool messageBoxShowsBlank() {
  return !drawsOverModelWindow(0) && messageWindowExists(false) && gHasLastMessage &&
         isBlankMessage(gLastMessage);
}

void redrawKeepingMessage(const std::function<void()>& redraw) {
  // Only a message a command said, and the box shows still (not a help prompt shown since).
  const SaidMessage said = gLastSaid.serial != 0 && gHasLastMessage && gLastMessage == gLastSaid.text
                               ? gLastSaid
                               : SaidMessage();
  if (said.serial == 0) {
    redraw();
    return;
  }
  // The frames leave the box alone ("Rendering..." and the blank after it would wipe it).
  const bool wasHeld = holdPromptThroughFrames(true);
  const long long before = gSaidCount;
  redraw();
  holdPromptThroughFrames(wasHeld);
  if (hasPendingMessage() || saidSince(before)) return;
  // Over the model window the frame drew over it: shown again there. The menu window's box
  // holds it still.
  if (!drawsOverModelWindow(said.kind) && gHasLastMessage && gLastMessage == said.text) return;
  gLastSaid = said;
  showMessageBoxAgain(said.text, said.kind);
}

const std::string* repeatLastMessage() {
  if (!gHasLastMessage) return nullptr;
  std::string again = gLastMessage;
  showMessageBoxAgain(again, 0);
  return &gLastMessage;
}

std::string shownMessageText() { return gHasLastMessage ? gLastMessage : std::string(); }

void showPrompt(int force, const std::string& text) {
  if (hasPendingMessage()) {
    gMenuActionState = -1;
    return;
  }
  if (!gWindowLayout.menuShown && !force) {
    gMenuActionState = -1;
    return;
  }
  if (gMenuActionState == -999) {
    gMenuActionState = -1;
    return;
  }
  if (gMenuActionState == -998) {
    showMessageBox(" ", force);
    return;
  }
  if (!text.empty()) {
    noteSaid(text, force, ++gSaidCount);
    showMessageBox(text, force);
    return;
  }
  std::string prompt;
  int found = gMenuPromptSource ? gMenuPromptSource(&prompt) : -1;
  if (found < 0) {
    gMenuActionState = -1;
  } else if (found > 0 && !prompt.empty()) {
    showMessageBox(prompt, force);
  }
}

// ---------------------------------------------------------------- fatal errors and questions

void fatalError(const std::string& text) {
  logLine(text.c_str());
  std::string shown = textPrefix("quarry: " + text, kMaxFatalMessageLength);
  platformMessageBox("Quarry:Error", shown.c_str(), kBoxOk, kIconError);
  exitProgram(1);
}

bool confirmOverwrite(const std::string& path, int windowId) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return true;
  int previousWindow = getCurrentWindow();
  int target = windowId;
  if (target == kMenuWindowId && !gWindowLayout.menuShown) target = gMainWindowId;
  bool switched = false;
  if (getWindowHandle(target) != nullptr && getCurrentWindow() != target) {
    makeWindowCurrent(target);
    switched = true;
  }
  // A name that reaches another file (a link, a hard link, a linked directory) names that
  // file too: the answer is about what is written over, not about the name typed.
  const std::string reached = reachedFileName(path);
  std::string question = "\"" + baseNameOf(path) + "\"" + (reached.empty() ? "" : "~(" + reached + ")") +
                         "~exists in directory. Do you~wish to overwrite? (y/n) >";
  std::string answer;
  bool answered = false;
  if (gAnswerPrompt) {
    // In the colour editor's status box when the question comes from there, else in the
    // message box of the menu window.
    int y = previousWindow == kColorEditorWindowId ? 566 : 960;
    if (!gWindowLayout.menuShown && gMenuMessageAreaClearer) gMenuMessageAreaClearer(1);
    answered = gAnswerPrompt(question, y, &answer) != 0;
  } else {
    std::string boxText = question;
    for (char& c : boxText) {
      if (c == '~') c = '\n';
    }
    answered = true;
    answer = platformMessageBox("Quarry", boxText.c_str(), kBoxYesNo, kIconWarning,
                                kAnswerNo) == kAnswerYes ? "y" : "n";
  }
  if (switched && getWindowHandle(previousWindow) != nullptr) makeWindowCurrent(previousWindow);
  return answered && !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}
