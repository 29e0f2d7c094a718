// A user for the commands' selection lists in tests without a display: each run of a list
// answers the next key of a script, choosing that row as a click would (a check row of a
// multi-select list flips; the all-on and all-off rows set every check row). An empty
// script answers the closing row (-101). Header only.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "viewer/commands/command_lists.h"
#include "viewer/menus/list_rows.h"
#include "viewer/menus/popup_menu.h"
#include "viewer/menus/scroll_menu.h"
#include "viewer/shell/messages.h"

namespace testsupport {

struct ScriptedLists {
    std::deque<int> keys;
    // Every list run, by title, and the rows it showed on its first run.
    std::vector<std::string> titles;
    std::vector<std::vector<std::string>> rows;
    int runs = 0;
};

inline ScriptedLists& scriptedLists() {
    static ScriptedLists lists;
    return lists;
}

inline int answerList(std::vector<ListItem>& items, std::vector<ListItem>* fixed, int multiSelect,
                      const std::string& title) {
    ScriptedLists& s = scriptedLists();
    ++s.runs;
    if (s.titles.empty() || s.titles.back() != title || s.keys.empty()) {
        s.titles.push_back(title);
        std::vector<std::string> labels;
        for (const ListItem& item : items) labels.push_back(item.label);
        if (fixed != nullptr)
            for (const ListItem& item : *fixed) labels.push_back(item.label);
        s.rows.push_back(labels);
    }
    if (s.keys.empty()) return kListKeyDone;
    const int key = s.keys.front();
    s.keys.pop_front();
    if (!multiSelect) return key;
    for (std::vector<ListItem>* rows : {&items, fixed}) {
        if (rows == nullptr) continue;
        for (ListItem& item : *rows) {
            if (item.key != key) continue;
            if (key == kListKeyAllOn || key == kListKeyAllOff) {
                applyCheckChoice(items, item);
            } else {
                applyCheckChoice(*rows, item);
            }
            return key;
        }
    }
    return key;
}

inline int scriptedPopup(PopupMenu* list) {
    return answerList(list->items, nullptr, list->multiSelect, list->title);
}
inline int scriptedScroll(ScrollMenu* list) {
    return answerList(list->rows, &list->fixedRows, list->multiSelect, list->title);
}

// Installs the scripted user with these keys; the destructor puts the pointer's lists back.
class ScriptedListUser {
public:
    explicit ScriptedListUser(std::vector<int> keys = {}) {
        scriptedLists() = ScriptedLists();
        script(std::move(keys));
        savedPopup_ = gCommandListRunner;
        savedScroll_ = gCommandScrollRunner;
        gCommandListRunner = scriptedPopup;
        gCommandScrollRunner = scriptedScroll;
    }
    ~ScriptedListUser() {
        gCommandListRunner = savedPopup_;
        gCommandScrollRunner = savedScroll_;
    }
    ScriptedListUser(const ScriptedListUser&) = delete;
    ScriptedListUser& operator=(const ScriptedListUser&) = delete;
    void script(std::vector<int> keys) {
        for (int key : keys) scriptedLists().keys.push_back(key);
    }
    const ScriptedLists& seen() const { return scriptedLists(); }

private:
    CommandListRunner savedPopup_;
    CommandScrollRunner savedScroll_;
};

// A built menu carrying one more toggle bound to a command, as its builder would make it.
inline void bindMenuToggle(int menu, MenuToggleCallback callback, int state) {
    MenuPanel& panel = gMenuPanels[menu];
    panel.built = 1;
    const int index = gMenuCounts[menu].toggles++;
    panel.toggles[static_cast<size_t>(index)].callback = callback;
    panel.toggles[static_cast<size_t>(index)].state = state;
}

// Every menu record emptied and unbuilt.
inline void clearMenuRecords() {
    for (int menu = 0; menu < kMenuCount; ++menu) {
        gMenuPanels[menu] = MenuPanel();
        gMenuCounts[menu] = MenuElementCounts();
    }
}

// The message the box would show next: the highest filled slot ("" for none).
inline std::string postedMessage() {
    for (int slot = 2; slot >= 0; --slot)
        if (gMessageSlots[slot].filled) return gMessageSlots[slot].text;
    return std::string();
}

}  // namespace testsupport
