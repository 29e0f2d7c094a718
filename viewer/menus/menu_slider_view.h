// Internal to the menu system: the sliders of the three kinds seen alike, as a list of
// handles with their positions, indices, values and callbacks, for the drags, arrow steps and
// typed entry.
#pragma once

#include "viewer/menus/menu_records.h"
#include "viewer/menus/menu_values.h"

namespace menu_internal {

// The fields of a slider of any kind, its handles in order (a single slider has one).
struct SliderView {
    int menu = 0, kind = 0, element = -1, handles = 0;
    MenuSliderRange* range = nullptr;
    int x = 0, y = 0, enabled = 0;
    int* positions[3] = {};
    int* indices[3] = {};
    int* intValues[3] = {};
    double* realValues[3] = {};
    MenuSliderCallback callbacks[3] = {};
};

template <int Handles>
inline void viewHandles(SliderView& view, MenuHandleSlider<Handles>& slider) {
    view.handles = Handles;
    view.range = &slider.range;
    view.x = slider.x, view.y = slider.y, view.enabled = slider.enabled;
    for (int h = 0; h < Handles; ++h) {
        view.positions[h] = &slider.handlePositions[h];
        view.indices[h] = &slider.indices[h];
        view.intValues[h] = &slider.intValues[h];
        view.realValues[h] = &slider.realValues[h];
        view.callbacks[h] = slider.callbacks[h];
    }
}

inline SliderView sliderView(int menu, int kind, int element) {
    SliderView view;
    view.menu = menu, view.kind = kind, view.element = element;
    if (menu < 0 || menu >= kMenuCount || element < 0) return view;
    MenuPanel& panel = gMenuPanels[menu];
    const MenuElementCounts& counts = gMenuCounts[menu];
    if (kind == kMenuKindSlider && element < counts.sliders) {
        MenuSlider& slider = panel.sliders[element];
        view.handles = 1;
        view.range = &slider.range;
        view.x = slider.x, view.y = slider.y, view.enabled = slider.enabled;
        view.positions[0] = &slider.handlePosition;
        view.indices[0] = &slider.index;
        view.intValues[0] = &slider.intValue;
        view.realValues[0] = &slider.realValue;
        view.callbacks[0] = slider.callback;
    } else if (kind == kMenuKindRangeSlider && element < counts.rangeSliders) {
        viewHandles(view, panel.rangeSliders[element]);
    } else if (kind == kMenuKindTripleSlider && element < counts.tripleSliders) {
        viewHandles(view, panel.tripleSliders[element]);
    }
    return view;
}

inline bool isStepped(const SliderView& view) { return view.range->stepCount != -1; }

// The value a handle's callback receives: the index on stepped sliders; else on single
// sliders the integer or real value by the integer flag, on two- and three-handle sliders by
// the real flag.
inline double callbackValue(const SliderView& view, int handle) {
    if (isStepped(view)) return *view.indices[handle];
    const bool real = view.handles == 1 ? !view.range->integerFlag : view.range->realFlag != 0;
    return real ? *view.realValues[handle] : static_cast<double>(*view.intValues[handle]);
}

// Sets a stepped handle's index with its position and value.
inline void setSteppedHandle(const SliderView& view, int handle, int index) {
    *view.indices[handle] = index;
    *view.positions[handle] = sliderHandlePosition(*view.range, 0, 0.0, index);
    int intValue = 0;
    double realValue = 0.0;
    sliderValueOfIndex(*view.range, index, &intValue, &realValue);
    if (view.range->integerFlag) {
        *view.intValues[handle] = intValue;
    } else {
        *view.realValues[handle] = realValue;
    }
}

// Copies the position, index and values of handle from onto handle to.
inline void takeHandle(const SliderView& view, int to, int from) {
    *view.positions[to] = *view.positions[from];
    *view.indices[to] = *view.indices[from];
    *view.intValues[to] = *view.intValues[from];
    *view.realValues[to] = *view.realValues[from];
}

// The handles whose order a drag or step keeps: the minimum (0) and the maximum (the last).
inline int maximumHandle(const SliderView& view) { return view.handles - 1; }

}  // namespace menu_internal
