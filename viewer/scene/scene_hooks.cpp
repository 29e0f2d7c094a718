// The scene's calls into its neighbours, and the start-up of the colour tables.
#include "viewer/scene/scene_hooks.h"

#include "viewer/color_editor/color_editor.h"
#include "annotation/annotation_device.h"
#include "color/color_tables.h"
#include "viewer/scene/annotation_commands.h"
#include "viewer/scene/color_key.h"
#include "viewer/scene/property_set.h"
#include "viewer/scene/window_titles.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/gl_draw.h"
#include "viewer/shell/log_file.h"
#include "viewer/shell/messages.h"
#include "viewer/shell/redraw.h"
#include "viewer/shell/versions.h"
#include "viewer/shell/windows.h"

SceneHooks gSceneHooks;

namespace {

void logColorFileOpen(const char* path, const char* mode) {
    if (gLog) gLog->logOpen(path, mode);
}

// The background and foreground colours as set (a vue file, " Reverse black/white", a reset)
// reach what shows them: every model window clears to the background, from the main one
// through the clones, and both titles take the foreground for their text and the background
// for their box.
void passBackgroundColorsOn(const BackgroundColors& colors) {
    const RgbColor& background = colors.background;
    const RgbColor& foreground = colors.foreground;
    for (int id = gMainWindowId; id != -1; id = getNextModelWindow(id)) {
        if (getWindowHandle(id) != nullptr) setBackgroundColor(id, background.red, background.green, background.blue);
    }
    for (ScreenText& title : gTitles) {
        title.color[0] = foreground.red;
        title.color[1] = foreground.green;
        title.color[2] = foreground.blue;
        title.boxColor[0] = background.red;
        title.boxColor[1] = background.green;
        title.boxColor[2] = background.blue;
    }
    // Annotation colour 1 turns to the contrast grey (black on a white background) while
    // the colours are reversed, and so do the indices its palette lacks. A shown annotation
    // is read again when its colours change, so that what is plotted from it takes them; a
    // vue file sets the background, foreground and axes colours one by one, and reading the
    // annotation for each of them would only repeat the same work.
    const bool annotationColorsChange = gAnnotationColors.reverseBlackWhite != colors.reverseBlackWhite ||
                                        gAnnotationColors.foregroundGrey != colors.contrastGrey;
    gAnnotationColors.reverseBlackWhite = colors.reverseBlackWhite;
    gAnnotationColors.foregroundGrey = colors.contrastGrey;
    if (annotationColorsChange) reloadShownAnnotation();
}

}  // namespace

void initSceneColorTables() {
    setColorEtcDirectory(getEtcDirectory().c_str());
    setColorFileVersion(kProgramVersion);
    loadDefaultColorTablesByFullPath();
    getDefaultPropertyColors(gPropertySetState.colorTable);
    gPropertySetState.colorFile = "defaults";
}

void installSceneHooks() {
    setColorFileOpenLogger(logColorFileOpen);
    setBackgroundChangeHandler(passBackgroundColorsOn);
    installColorKey();
    installFacesPropertySource();
    // The faces model keeps its property colours in its display list: a change of the
    // property's colours (table, start, step, file, reversal) must build the list again.
    gSceneHooks.rebuildFacesDisplay = [] { setDisplayListRebuild(gMainWindowId, 1); };
    gSceneHooks.beep = beep;
    gSceneHooks.textWidthFont1 = [](const char* text) { return measureTextInFont(1, text != nullptr ? text : ""); };
    gSceneHooks.fitMessageText = fitMessageText;
    gSceneHooks.showPromptLine = [](const char* text) { showPrompt(0, text != nullptr ? text : ""); };
    // A new current data file changes what every cached label and list shows.
    gSceneHooks.setAllChangeFlags = [] {
        for (int& flag : gChangeFlags) flag = 1;
    };
}
