// The key dispatch: modifiers, the search of the bindings of all menus, and the presses by
// key.
#include "platform/keys.h"
#include "viewer/menus/menu_dispatch.h"
#include "viewer/menus/menu_entry.h"
#include "viewer/menus/menu_records.h"
#include "viewer/shell/events.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/messages.h"

namespace {

// The modifier a key stands for (0 for other keys).
int modifierOfKey(int key) {
    switch (key) {
    case kVkShift: return kMenuModShift;
    case kVkControl: return kMenuModCtrl;
    case kVkMenu: return kMenuModAlt;
    default: return kMenuModNone;
    }
}

// The modifier has to match exactly: a binding without one does not answer while Shift is held,
// and a Ctrl binding does not answer to the key alone. Elements of any other key kind are passed
// over even if their key code matches.
template <typename Element>
bool isBound(const Element& element, int key, int modifier) {
    return (element.keyKind == kMenuKeyShown || element.keyKind == kMenuKeyboardOnly) &&
           element.modifier == modifier && element.keyCode == key;
}

// The common start of a press by key: the last highlight taken back, the element noted as
// the one hit.
void beginKeyPress(int element, int menu, int partState) {
    // The old highlight is cleared before gMenuHit is overwritten. The part state is the element's
    // kind, as it would be after a click on the element, so later code can read gMenuHit in the
    // same way for both.
    menuClearHighlight();
    gMenuActionState = -1;
    gMenuHit.element = element;
    gMenuHit.partState = partState;
    gMenuHit.menu = menu;
}

// Whether element of kind 1, 2, 3 or 33 is in use in menu.
bool isElement(int menu, int element, int kind) {
    // The menu number is tested before it is used as an index below. The counts, rather than the
    // sizes of the lists, decide which elements are in use.
    if (menu < 0 || menu >= kMenuCount || element < 0) return false;
    const MenuElementCounts& counts = gMenuCounts[menu];
    switch (kind) {
    case kMenuKindButton: return element < counts.buttons;
    case kMenuKindToggle: return element < counts.toggles;
    case kMenuKindRadio: return element < counts.radios;
    case kMenuKindField: return element < counts.fields;
    default: return false;
    }
}

}  // namespace

int readKeyModifier(int pressed, int* key, int* modifier) {
    // Kept because *key is replaced by the second key, while the loop has to recognise further
    // events of the modifier itself.
    const int modifierKey = *key;
    *modifier = modifierOfKey(modifierKey);
    // An ordinary key is ready at once, pressed or released, with no modifier.
    if (*modifier == kMenuModNone) return 1;
    if (!pressed) {
        *modifier = kMenuModNone;
        return 0;
    }
    // Waits for the key that completes the combination. Shift followed by F gives key F with the
    // Shift modifier and returns 1; Shift pressed and let go alone returns 0. No other event ends
    // the loop.
    for (;;) {
        int x = 0, y = 0, code = 0, down = 0;
        getInputEvent(&x, &y, &code, &down);
        if (code == 0) continue;
        if (code == modifierKey) {
            if (down) continue;  // the modifier's own auto-repeat
            *modifier = kMenuModNone;
            return 0;            // let go before anything else
        }
        if (!down) continue;     // the release of something pressed before
        *key = code;
        return 1;
    }
}

int findMenuElementByKey(int key, int pressed, int* element, int* kind, int* menu) {
    int modifier = kMenuModNone;
    // key is this function's own copy, so the completed key is used for the search without the
    // caller seeing the change.
    if (!readKeyModifier(pressed, &key, &modifier)) return 0;
    // The first match wins: menus in rising number, and within a menu buttons, toggles, radios and
    // then fields. If two elements share a binding, only the earlier one in this order can be
    // reached by key.
    for (int m = 0; m < kMenuCount; ++m) {
        const MenuPanel& panel = gMenuPanels[m];
        const MenuElementCounts& counts = gMenuCounts[m];
        auto found = [&](int index, int elementKind) {
            *element = index;
            *kind = elementKind;
            *menu = m;
            return 1;
        };
        for (int i = 0; i < counts.buttons; ++i) {
            if (isBound(panel.buttons[i], key, modifier)) return found(i, kMenuKindButton);
        }
        for (int i = 0; i < counts.toggles; ++i) {
            if (isBound(panel.toggles[i], key, modifier)) return found(i, kMenuKindToggle);
        }
        for (int i = 0; i < counts.radios; ++i) {
            if (isBound(panel.radios[i], key, modifier)) return found(i, kMenuKindRadio);
        }
        for (int i = 0; i < counts.fields; ++i) {
            if (isBound(panel.fields[i], key, modifier)) return found(i, kMenuKindField);
        }
    }
    return 0;
}

int pressMenuButtonByKey(int element, int menu, int) {
    if (!isElement(menu, element, kMenuKindButton)) return 0;
    // A greyed button beeps and returns 0 before gMenuHit is touched, so the last hit stays as it
    // was. The three functions below keep the same order.
    if (!gMenuPanels[menu].buttons[element].enabled) {
        beep();
        return 0;
    }
    beginKeyPress(element, menu, kMenuKindButton);
    pressMenuButton(menu, element, 0);
    return 1;
}

int flipMenuToggleByKey(int element, int menu, int) {
    if (!isElement(menu, element, kMenuKindToggle)) return 0;
    if (!gMenuPanels[menu].toggles[element].enabled) {
        beep();
        return 0;
    }
    beginKeyPress(element, menu, kMenuKindToggle);
    flipMenuToggle(menu, element, 0);
    return 1;
}

int selectMenuRadioByKey(int element, int menu, int) {
    if (!isElement(menu, element, kMenuKindRadio)) return 0;
    if (!gMenuPanels[menu].radios[element].enabled) {
        beep();
        return 0;
    }
    beginKeyPress(element, menu, kMenuKindRadio);
    selectMenuRadioButton(menu, element, 0);
    return 1;
}

int enterMenuFieldByKey(int element, int menu, int) {
    if (!isElement(menu, element, kMenuKindField)) return 0;
    const MenuValueField& field = gMenuPanels[menu].fields[element];
    // A field that cannot be edited is refused like a greyed one, here with a beep; typeFieldValue
    // would return without a sound.
    if (!field.enabled || !field.editable) {
        beep();
        return 0;
    }
    beginKeyPress(element, menu, kMenuKindField);
    // The 0 says that no mouse button is to be waited for. The result is 1 even when the user then
    // cancels the prompt or the value is refused.
    typeFieldValue(menu, element, 0);
    return 1;
}

int handleMenuKey(int key, int element, int kind, int menu) {
    beginMenuAction();
    int pressed = 0;
    bool found = true;
    // An element of -1 asks for the search by key; otherwise the caller's element, kind and menu
    // are used and key is ignored. The search can block while a modifier is held, until another
    // key is pressed or the modifier is let go.
    if (element == -1) found = findMenuElementByKey(key, 1, &element, &kind, &menu) != 0;
    if (found) {
        switch (kind) {
        case kMenuKindButton: pressed = pressMenuButtonByKey(element, menu, kind); break;
        case kMenuKindToggle: pressed = flipMenuToggleByKey(element, menu, kind); break;
        case kMenuKindRadio: pressed = selectMenuRadioByKey(element, menu, kind); break;
        case kMenuKindField: pressed = enterMenuFieldByKey(element, menu, kind); break;
        // An unknown kind is handled like a key without a binding, so it still goes through the
        // recording and flushing below.
        default: found = false; break;
        }
        // A greyed binding has beeped; nothing else happens, the messages stay pending.
        if (found && !pressed) return 0;
    }
    // Reached after a press that went through and after a key that found nothing; the return value
    // tells the two apart, 1 for the first and 0 for the second.
    recordMenuAction();
    flushMenuMessages();
    return pressed;
}
