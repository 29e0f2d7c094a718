// The public routines of this system (BGNPLT and ENDPLT live with the protocol): each copies
// its scalar arguments for the trace, logs itself, checks its parameters and, when the call
// may do work, stores its settings or hands over to the drawing work of its own folder.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "krtdev/krt_internal.h"

namespace {
// The characters of a text argument that may be read: the count, never beyond its length.
int readableCount(int count, int length) { return std::max(0, std::min(count, length)); }

// Text routines whose name ends in C mark which name of their pair the trace prints.
void markTextEntry() {
    // A value of 9 becomes 1 and anything else becomes 2. Callers do this before krtEnter, so the
    // flag changes even when the call is then turned away.
    int& flag = gKrtRunState.textEntryFlag;
    flag = flag == 9 ? 1 : 2;
}

// SETXYG's minimum must lie below its maximum: error 205 naming both parameters.
void checkGridLimits(int minimumParameter, float minimum, float maximum, int& severity) {
    severity = 0;
    // Equal limits are reported as well, since they would give a cell size of zero. Written this
    // way round, the test also catches a NaN in either limit.
    if (minimum < maximum) return;
    // The message takes its parameter numbers from these slots, so they must be filled before
    // qlloge. For the x limits they are 2 and 3, for the y limits 5 and 6.
    gKrtSectionState.intSlots[0] = minimumParameter;
    gKrtSectionState.intSlots[1] = minimumParameter + 1;
    qlloge(kRoutineSetxyg, 1, severity);
}
}  // namespace

void qlbplt() { qliplt(0, 0, 6); }

// ---------------------------------------------------------------------------- surface annotation
void srfpac(float* xbdarr, float* ybdarr, int& inmbnd, int& itppat, const char* chtext,
            int& ichcnt, int& itptxt, float* elvarr, int& idmxcl, int& idmyrw, int* iwkarr,
            int& idmwrk, int chtextLength) {
    // The other traced routines follow the same order. A refused entry leaves without any trace or
    // closing call; once admitted, the call always reaches qllogr, even if its parameters are bad
    // and no work is done.
    if (!krtEnter()) return;
    // The first argument is the position in the parameter list, and the checks below use the same
    // numbers. Arrays have no scalar to copy, so their positions are skipped.
    krtTraceInt(3, inmbnd);
    krtTraceInt(4, itppat);
    krtTraceInt(6, ichcnt);
    krtTraceInt(7, itptxt);
    krtTraceInt(9, idmxcl);
    krtTraceInt(10, idmyrw);
    krtTraceInt(12, idmwrk);
    // A count of 80 for a text of length 12 gives 12, and a negative count gives 0. The trace and
    // the range check still use the caller's own count, so a wrong value is reported rather than
    // hidden.
    const int readable = readableCount(ichcnt, chtextLength);
    qllogg(5, chtext, readable);
    int severity = 0;
    qllogc(kRoutineSrfpac, severity);
    qlpigz(3, inmbnd, severity);
    qlpirg(4, itppat, -1, kKrtMaxPatternNumber, severity);
    qlpirg(6, ichcnt, 0, kKrtMaxTextCount, severity);
    qlpirg(7, itptxt, 1, 6, severity);
    qlpxyg(9, idmxcl, 10, idmyrw, severity);
    qlpigz(12, idmwrk, severity);
    // The checks don't return early, so several bad parameters can be reported in one call. This
    // single test afterwards decides whether the arrays are touched at all.
    if (krtMayWork())
        srfpacWork(xbdarr, ybdarr, inmbnd, itppat, chtext, readable, itptxt, elvarr, idmxcl,
                   idmyrw, iwkarr, idmwrk);
    qllogr(kRoutineSrfpac);
    // This stands outside the work test, so it runs for every admitted call, whether or not
    // anything was drawn.
    qliplt(0, 0, 3);
}

void srftxc(float* xptarr, float* yptarr, int& inmxyp, int& ilnnum, int& itptxt,
            const char* chtext, int& ichcnt, float* elvarr, int& idmxcl, int& idmyrw,
            int* iwkarr, int& idmwrk, int chtextLength) {
    // Must come before the entry test and the logging, because the trace needs to know which name
    // of the pair was called.
    markTextEntry();
    if (!krtEnter()) return;
    krtTraceInt(3, inmxyp);
    krtTraceInt(4, ilnnum);
    krtTraceInt(5, itptxt);
    krtTraceInt(7, ichcnt);
    krtTraceInt(9, idmxcl);
    krtTraceInt(10, idmyrw);
    krtTraceInt(12, idmwrk);
    const int readable = readableCount(ichcnt, chtextLength);
    qllogg(6, chtext, readable);
    int severity = 0;
    qllogc(kRoutineSrftxc, severity);
    qlpigz(3, inmxyp, severity);
    // With a count of zero there is no text to place, so the line number and text type don't
    // matter and may hold anything. The count itself is checked in either case.
    if (ichcnt != 0) {
        qlpirg(4, ilnnum, 0, 20, severity);
        qlpirg(5, itptxt, 1, 6, severity);
    }
    qlpirg(7, ichcnt, 0, kKrtMaxTextCount, severity);
    qlpxyg(9, idmxcl, 10, idmyrw, severity);
    qlpigz(12, idmwrk, severity);
    if (krtMayWork())
        srftxcWork(xptarr, yptarr, inmxyp, ilnnum, itptxt, chtext, readable, elvarr, idmxcl,
                   idmyrw, iwkarr, idmwrk);
    qllogr(kRoutineSrftxc);
    qliplt(0, 0, 3);
}

// ---------------------------------------------------------------------------- pens, symbols, report
void setpen(int& ipnreg, int& ipnbld) {
    if (!krtEnter()) return;
    krtTraceInt(1, ipnreg);
    krtTraceInt(2, ipnbld);
    int severity = 0;
    qllogc(kRoutineSetpen, severity);
    qlpirg(1, ipnreg, -8, 16777216, severity);
    qlpirg(2, ipnbld, -8, 16777216, severity);
    // Both pens are stored under one test, so a refused call leaves the earlier pair in force
    // rather than mixing old and new.
    if (krtMayWork()) {
        gKrtPens.ipnreg = ipnreg;
        gKrtPens.ipnbld = ipnbld;
    }
    qllogr(kRoutineSetpen);
}

void setsym(int& itpsym) {
    if (!krtEnter()) return;
    krtTraceInt(1, itpsym);
    int severity = 0;
    qllogc(kRoutineSetsym, severity);
    // The lower limit of -1 is accepted like any other symbol number and stored unchanged.
    qlpirg(1, itpsym, -1, kKrtMaxSymbolNumber, severity);
    if (krtMayWork()) gKrtTextState.itpsym = itpsym;
    qllogr(kRoutineSetsym);
}

void setrpl(int& iflrpl, int& iunrpl) {
    if (!krtEnter()) return;
    // Valid values govern the call's own trace line already.
    const bool valid = iflrpl >= 1 && iflrpl <= 3 && iunrpl >= 0 && iunrpl <= 199;
    if (valid) {
        gKrtFrameState.iflrpl = iflrpl;
        gKrtFrameState.iunrpl = iunrpl;
    }
    // The early store has to come before qllogc, which logs the call. The range checks follow
    // later, which is why the limits are written out twice and must be changed together.
    krtTraceInt(1, iflrpl);
    krtTraceInt(2, iunrpl);
    int severity = 0;
    qllogc(kRoutineSetrpl, severity);
    qlpirg(1, iflrpl, 1, 3, severity);
    qlpirg(2, iunrpl, 0, 199, severity);
    if (krtMayWork()) {
        gKrtFrameState.iflrpl = iflrpl;
        gKrtFrameState.iunrpl = iunrpl;
    }
    qllogr(kRoutineSetrpl);
}

// ---------------------------------------------------------------------------- measure, grid, page, window
void setmsr(float& pmufac) {
    if (!krtEnter()) return;
    krtTraceReal(1, pmufac);
    int severity = 0;
    qllogc(kRoutineSetmsr, severity);
    qlprgz(1, pmufac, severity);
    if (krtMayWork()) {
        KrtFrameState& frame = gKrtFrameState;
        // Stored lengths are in the old unit, so each is multiplied by new over old. Going from
        // 1.0 to 2.54 turns a length of 2 into 5.08. The earlier factor must not be zero.
        const float ratio = pmufac / frame.pmufac;
        // The page scale moves the opposite way, so a rescaled length times the scale stays the
        // same and the drawing keeps its physical size.
        frame.pageScale /= ratio;
        for (float& length : gKrtGridState.dashTickLengths) length *= ratio;
        for (float& offset : gKrtGridState.boldOffsets) offset *= ratio;
        // Only patterns 3 to 12 are converted; the lower numbers are left alone. Each has three
        // dash and gap pairs.
        for (int type = 3; type <= 12; ++type) {
            KrtDashPattern& pattern = gKrtLineStyles.patterns[type];
            for (int k = 0; k < 3; ++k) {
                pattern.dash[k] *= ratio;
                pattern.gap[k] *= ratio;
            }
        }
        for (float& height : gKrtTextState.textHeights) height *= ratio;
        for (float& height : gKrtTextState.styleHeights) height *= ratio;
        float* labelled = gKrtLineStyles.labelledLineLengths;
        // Entries 4 and 5 are left out on purpose by this list and keep their values when the unit
        // changes. A new length in this array must be added here to follow the unit.
        for (int k : {0, 1, 2, 3, 6}) labelled[k] *= ratio;
        // Stored last, since the ratio depends on the previous factor. Repeating a call with the
        // same value gives a ratio of 1 and changes nothing.
        frame.pmufac = pmufac;
    }
    qllogr(kRoutineSetmsr);
}

void setxyg(int& inmxcl, float& xgdmin, float& xgdmax, int& inmyrw, float& ygdmin,
            float& ygdmax) {
    if (!krtEnter()) return;
    krtTraceInt(1, inmxcl);
    krtTraceReal(2, xgdmin);
    krtTraceReal(3, xgdmax);
    krtTraceInt(4, inmyrw);
    krtTraceReal(5, ygdmin);
    krtTraceReal(6, ygdmax);
    int severity = 0;
    qllogc(kRoutineSetxyg, severity);
    qlpirg(1, inmxcl, 2, 10000, severity);
    // The number is the position of the minimum; the helper takes the maximum to be the next
    // parameter. It also resets severity, so the value left by an earlier check isn't kept.
    checkGridLimits(2, xgdmin, xgdmax, severity);
    qlpirg(4, inmyrw, 2, 10000, severity);
    checkGridLimits(5, ygdmin, ygdmax, severity);
    if (krtMayWork()) {
        KrtGridState& grid = gKrtGridState;
        grid.inmxcl = inmxcl;
        grid.xgdmin = xgdmin;
        grid.xgdmax = xgdmax;
        grid.inmyrw = inmyrw;
        grid.ygdmin = ygdmin;
        grid.ygdmax = ygdmax;
        // A grid of n columns has n - 1 cells: 11 columns from 0 to 10 give a cell of 1.0. The
        // lower limit of 2 in the check above keeps the divisor from being zero.
        grid.xCell = (xgdmax - xgdmin) / float(inmxcl - 1);
        grid.yCell = (ygdmax - ygdmin) / float(inmyrw - 1);
        // The working limits start again at the full grid, so any narrower range set earlier is
        // lost with a new SETXYG.
        grid.workXmin = xgdmin;
        grid.workXmax = xgdmax;
        grid.workYmin = ygdmin;
        grid.workYmax = ygdmax;
    }
    qllogr(kRoutineSetxyg);
}

void setnul(int& iflnul, float& zgdnul, float& epsnul) {
    if (!krtEnter()) return;
    krtTraceInt(1, iflnul);
    krtTraceReal(2, zgdnul);
    krtTraceReal(3, epsnul);
    int severity = 0;
    qllogc(kRoutineSetnul, severity);
    qlpirg(1, iflnul, 0, 1, severity);
    if (krtMayWork()) {
        KrtGridState& grid = gKrtGridState;
        grid.iflnul = iflnul;
        // The null value and its tolerance are taken only when the option is switched on.
        // Switching it off leaves the earlier pair stored but ignores the arguments.
        if (iflnul == 1) {
            grid.zgdnul = zgdnul;
            grid.epsnul = epsnul;
        }
    }
    qllogr(kRoutineSetnul);
}

void setprp(int& iflprp, float& xprfac, float& yprfac, float& zprfac) {
    if (!krtEnter()) return;
    krtTraceInt(1, iflprp);
    krtTraceReal(2, xprfac);
    krtTraceReal(3, yprfac);
    krtTraceReal(4, zprfac);
    int severity = 0;
    qllogc(kRoutineSetprp, severity);
    qlpirg(1, iflprp, 0, 2, severity);
    // With option 0 the three factors are neither checked nor stored, so a caller may pass
    // anything for them and the earlier ones survive.
    if (iflprp != 0) {
        qlprgz(2, xprfac, severity);
        qlprgz(3, yprfac, severity);
        qlprgz(4, zprfac, severity);
    }
    if (krtMayWork()) {
        KrtViewState& view = gKrtViewState;
        view.iflprp = iflprp;
        if (iflprp != 0) {
            view.xprfac = xprfac;
            view.yprfac = yprfac;
            view.zprfac = zprfac;
        }
    }
    qllogr(kRoutineSetprp);
}

void setpag(float& xpglen, float& ypglen, float& xpgoff, float& ypgoff) {
    if (!krtEnter()) return;
    krtTraceReal(1, xpglen);
    krtTraceReal(2, ypglen);
    krtTraceReal(3, xpgoff);
    krtTraceReal(4, ypgoff);
    int severity = 0;
    qllogc(kRoutineSetpag, severity);
    // Only the lengths are checked; the offsets are accepted as given, including negative ones.
    qlprgz(1, xpglen, severity);
    qlprgz(2, ypglen, severity);
    if (krtMayWork()) {
        KrtFrameState& frame = gKrtFrameState;
        frame.xpglen = xpglen;
        frame.ypglen = ypglen;
        frame.xpgoff = xpgoff;
        frame.ypgoff = ypgoff;
        // The clip holds the x limits, then the y limits, measured from the page's own corner, so
        // the offsets don't enter. A page of 8.5 by 11 gives 0, 8.5, 0, 11. It must be refreshed
        // whenever the page size changes.
        frame.pageClip[0] = 0;
        frame.pageClip[1] = xpglen;
        frame.pageClip[2] = 0;
        frame.pageClip[3] = ypglen;
    }
    qllogr(kRoutineSetpag);
}

void setwin(float& xwnlen, float& ywnlen, float& xwnoff, float& ywnoff) {
    if (!krtEnter()) return;
    krtTraceReal(1, xwnlen);
    krtTraceReal(2, ywnlen);
    krtTraceReal(3, xwnoff);
    krtTraceReal(4, ywnoff);
    int severity = 0;
    qllogc(kRoutineSetwin, severity);
    qlprgz(1, xwnlen, severity);
    qlprgz(2, ywnlen, severity);
    // The window is stored without comparing it to the page, and unlike SETPAG no clip is derived
    // here.
    if (krtMayWork()) {
        KrtFrameState& frame = gKrtFrameState;
        frame.xwnlen = xwnlen;
        frame.ywnlen = ywnlen;
        frame.xwnoff = xwnoff;
        frame.ywnoff = ywnoff;
    }
    qllogr(kRoutineSetwin);
}

// ---------------------------------------------------------------------------- perspective view
void setvue(float& datsph, float& thdinc, float& phidxy) {
    if (!krtEnter()) return;
    krtTraceReal(1, datsph);
    krtTraceReal(2, thdinc);
    krtTraceReal(3, phidxy);
    int severity = 0;
    qllogc(kRoutineSetvue, severity);
    qlprrg(1, datsph, 1.0f, 1000.0f, severity);
    qlprrg(2, thdinc, -90.0f, 90.0f, severity);
    qlprrg(3, phidxy, 0.0f, 360.0f, severity);
    if (krtMayWork()) {
        KrtViewState& view = gKrtViewState;
        // Marks the view as one given by distance and angles, and is set along with them so that
        // the mode and its values agree.
        gKrtRunState.viewMode = 1;
        view.datsph = datsph;
        // 90 degrees is a valid argument, but looking straight down or up is held just short of
        // the pole: 90 becomes 89.9 and the polar angle 0.1 instead of 0.
        view.thdinc = std::clamp(thdinc, -89.9f, 89.9f);
        view.phidxy = phidxy;
        view.polarAngle = 90.0f - view.thdinc;
        const KrtGridState& grid = gKrtGridState;
        // Without a set orientation axis 1 is assumed. The orientation is read at this moment, so
        // the angle below reflects the one in force when SETVUE is called.
        const int axis = grid.iflorn != 0 ? grid.iaxorn : 1;
        // Axes 1 and 3 turn with the given angle, 2 and 4 against it. For 30 degrees the results
        // are -60, 420, 120 and 240 for axes 1 to 4; they are not brought back into 0 to 360.
        view.planAngle = axis == 2   ? 450.0f - phidxy
                         : axis == 3 ? phidxy + 90.0f
                         : axis == 4 ? 270.0f - phidxy
                                     : phidxy - 90.0f;
    }
    qllogr(kRoutineSetvue);
}

void setslb(int& iflslb, float& slbhgt) {
    if (!krtEnter()) return;
    krtTraceInt(1, iflslb);
    krtTraceReal(2, slbhgt);
    int severity = 0;
    qllogc(kRoutineSetslb, severity);
    // Only the option is checked. The height is stored as given, whatever the option says.
    qlpirg(1, iflslb, 0, 3, severity);
    if (krtMayWork()) {
        gKrtViewState.iflslb = iflslb;
        gKrtViewState.slbhgt = slbhgt;
    }
    qllogr(kRoutineSetslb);
}

void mshvue(float* elvarr, int& idmxcl, int& idmyrw, int* iwkarr, int& idmwrk) {
    if (!krtEnter()) return;
    krtTraceInt(2, idmxcl);
    krtTraceInt(3, idmyrw);
    krtTraceInt(5, idmwrk);
    // Set before logging and outside the work test, so an admitted call changes it even when
    // nothing is drawn.
    gKrtSectionState.surfaceKind = 0;
    int severity = 0;
    qllogc(kRoutineMshvue, severity);
    qlpxyg(2, idmxcl, 3, idmyrw, severity);
    qlpigz(5, idmwrk, severity);
    // This check names no parameter: it looks at conditions beyond the arguments, and like the
    // others it must come before krtMayWork.
    qlpcon(severity);
    // The caller supplies the work array and its size, which is why that size is checked first.
    if (krtMayWork()) mshvueWork(elvarr, idmxcl, idmyrw, iwkarr, idmwrk);
    // Whatever happened, the pen is lifted and the drawn-extent box is off again.
    qliplt(0, 0, 3);
    gKrtPlotState.extentOn = false;
    qllogr(kRoutineMshvue);
}

void vuecac(int& iflscl, float& offcap, int& ifljst, int& itptxt, const char* chtext,
            int& ichcnt, int chtextLength) {
    markTextEntry();
    if (!krtEnter()) return;
    krtTraceInt(1, iflscl);
    krtTraceReal(2, offcap);
    krtTraceInt(3, ifljst);
    krtTraceInt(4, itptxt);
    krtTraceInt(6, ichcnt);
    const int readable = readableCount(ichcnt, chtextLength);
    qllogg(5, chtext, readable);
    int severity = 0;
    qllogc(kRoutineVuecac, severity);
    qlpirg(1, iflscl, 1, 4, severity);
    qlpirg(3, ifljst, 1, 3, severity);
    qlpirg(4, itptxt, 1, 6, severity);
    // An empty caption is reported here, because the lower limit is 1, whereas the surface
    // annotation routines accept a count of 0.
    qlpirg(6, ichcnt, 1, kKrtMaxTextCount, severity);
    // The work routine gets the readable count, not the caller's, so it can't be led past the end
    // of the text. The offset is passed on unchecked.
    if (krtMayWork()) vuecacWork(iflscl, offcap, ifljst, itptxt, chtext, readable);
    qllogr(kRoutineVuecac);
}

// ---------------------------------------------------------------------------- map frame
void maplne(float* xwnarr, float* ywnarr, int& inmpts, int& itplne) {
    if (!krtEnter()) return;
    krtTraceInt(3, inmpts);
    krtTraceInt(4, itplne);
    int severity = 0;
    qllogc(kRoutineMaplne, severity);
    qlpigz(3, inmpts, severity);
    // Negative line types are valid and checked by their size, so -5 passes as 5, while the work
    // routine receives the signed value. INT_MIN has no positive counterpart in an int, so it is
    // replaced by INT_MAX, which falls outside 1 to 12 and is reported.
    qlpirg(4, itplne == INT_MIN ? INT_MAX : std::abs(itplne), 1, 12, severity);
    if (krtMayWork()) maplneWork(xwnarr, ywnarr, inmpts, itplne);
    qllogr(kRoutineMaplne);
}

void clcpwn(float& xwnloc, float& ywnloc, float& xpgloc, float& ypgloc) {
    if (!krtEnter()) return;
    // Only the window position is traced, since the page position is the result. It is passed on
    // for the work routine to fill, and this routine doesn't touch it when the work is refused.
    krtTraceReal(1, xwnloc);
    krtTraceReal(2, ywnloc);
    int severity = 0;
    qllogc(kRoutineClcpwn, severity);
    if (krtMayWork()) clcpwnWork(xwnloc, ywnloc, xpgloc, ypgloc);
    qllogr(kRoutineClcpwn);
}

void nulmap() {
    if (!krtEnter()) return;
    int severity = 0;
    // With no parameters to copy or check, only the logging and the work test remain.
    qllogc(kRoutineNulmap, severity);
    if (krtMayWork()) nulmapWork();
    qllogr(kRoutineNulmap);
}

// ---------------------------------------------------------------------------- patterns and text
void setpat(float& dstpat, int& itplne) {
    if (!krtEnter()) return;
    krtTraceReal(1, dstpat);
    krtTraceInt(2, itplne);
    int severity = 0;
    qllogc(kRoutineSetpat, severity);
    qlprgz(1, dstpat, severity);
    // Line type 0 is allowed here, while MAPLNE starts at 1, and negative types are not accepted.
    qlpirg(2, itplne, 0, 12, severity);
    if (krtMayWork()) {
        gKrtFillState.dstpat = dstpat;
        gKrtFillState.itplne = itplne;
    }
    qllogr(kRoutineSetpat);
}

void setfnt(int& itpfnt) {
    if (!krtEnter()) return;
    krtTraceInt(1, itpfnt);
    int severity = 0;
    qllogc(kRoutineSetfnt, severity);
    qlpirg(1, itpfnt, 1, 99, severity);
    if (krtMayWork()) gKrtTextState.itpfnt = itpfnt;
    qllogr(kRoutineSetfnt);
}

void setang(float& txtang) {
    if (!krtEnter()) return;
    krtTraceReal(1, txtang);
    int severity = 0;
    qllogc(kRoutineSetang, severity);
    // Any angle is accepted and stored as given, without a range check or reduction to one turn.
    if (krtMayWork()) gKrtTextState.txtang = txtang;
    qllogr(kRoutineSetang);
}

void setanc(int& itanch) {
    if (!krtEnter()) return;
    krtTraceInt(1, itanch);
    int severity = 0;
    qllogc(kRoutineSetanc, severity);
    qlpirg(1, itanch, 1, 9, severity);
    if (krtMayWork()) gKrtTextState.itanch = itanch;
    qllogr(kRoutineSetanc);
}

void setovp(int& iflovp) {
    if (!krtEnter()) return;
    krtTraceInt(1, iflovp);
    int severity = 0;
    qllogc(kRoutineSetovp, severity);
    qlpirg(1, iflovp, 0, 3, severity);
    if (krtMayWork()) {
        // Option 2 is an action as well as a setting: it is stored as 1, and then qloint is
        // called. The stored option is therefore never 2 after this routine; 0, 1 and 3 are kept
        // as they are.
        if (iflovp == 2) {
            gKrtTextState.iflovp = 1;
            qloint();
        } else {
            gKrtTextState.iflovp = iflovp;
        }
    }
    qllogr(kRoutineSetovp);
}

void setwgt(int& itxwgt) {
    if (!krtEnter()) return;
    krtTraceInt(1, itxwgt);
    int severity = 0;
    qllogc(kRoutineSetwgt, severity);
    qlpirg(1, itxwgt, 1, 5, severity);
    // The weight is just recorded here; nothing is redrawn or recalculated by this call.
    if (krtMayWork()) gKrtTextState.itxwgt = itxwgt;
    qllogr(kRoutineSetwgt);
}

void setspc(float& spcln) {
    if (!krtEnter()) return;
    krtTraceReal(1, spcln);
    int severity = 0;
    qllogc(kRoutineSetspc, severity);
    // The spacing is checked as a real range from 0 to 100, so zero isn't ruled out the way the
    // page lengths' own check may do.
    qlprrg(1, spcln, 0.0f, 100.0f, severity);
    if (krtMayWork()) gKrtTextState.spcln = spcln;
    qllogr(kRoutineSetspc);
}
