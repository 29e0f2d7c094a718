// A user at the prompt line and a counter of drawn frames, for command tests without a
// display: every question is answered with the script's answer (or declined), and every
// frame the redraw finishes is counted. Header only.
#pragma once

#include <functional>
#include <string>

#include "viewer/scene/scene_hooks.h"
#include "viewer/shell/redraw.h"

namespace testsupport {

struct PromptScript {
    std::string answer;
    int given = 1;      // what the prompt returns: 0 when the user declines
    int questions = 0;  // questions asked
    int frames = 0;     // frames drawn
    std::function<void()> onFrame;  // what the test lets each frame do besides being counted
};

inline PromptScript& promptScript() {
    static PromptScript script;
    return script;
}

inline int answerScriptedPrompt(const char*, std::string& answer) {
    ++promptScript().questions;
    answer = promptScript().answer;
    return promptScript().given;
}

// The redraw asks for the synchronisation output after each frame: that is where frames are
// counted.
inline int countScriptedFrame() {
    ++promptScript().frames;
    if (promptScript().onFrame) promptScript().onFrame();
    return 0;
}

// A fresh script with the prompt and frame hooks installed; removePromptScript takes them out.
inline void installPromptScript() {
    promptScript() = PromptScript();
    gFrameHooks = FrameHooks();
    gFrameHooks.isSyncOutputActive = countScriptedFrame;
    gSceneHooks.promptText = answerScriptedPrompt;
    gSceneHooks.promptWords = answerScriptedPrompt;
    gSceneHooks.promptFileName = answerScriptedPrompt;
}

inline void removePromptScript() {
    gFrameHooks = FrameHooks();
    gSceneHooks.promptText = nullptr;
    gSceneHooks.promptWords = nullptr;
    gSceneHooks.promptFileName = nullptr;
}

}  // namespace testsupport
