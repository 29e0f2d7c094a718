// Settings outside the call protocol (neither traced nor checked) and the getters through
// which the kernel's own routines and the viewer read the settings.
#include "krtdev/krt_internal.h"

// ---------------------------------------------------------------------------- setters
void settxt(int& style, float& height) {
    // The tables are 0-based, so style 6 lands in element 5. A style outside 1..6 changes nothing,
    // which keeps the index inside the six elements.
    if (style < 1 || style > 6) return;
    // Both tables take the same height: qlchgt reads textHeights, the text routines read
    // styleHeights, and the two would disagree if only one were set.
    gKrtTextState.textHeights[style - 1] = height;
    gKrtTextState.styleHeights[style - 1] = height;
}

void settov(int& flag) { gKrtTextState.hiddenText = flag; }

// With a flag other than 1, count and position are ignored and the earlier pair stays stored, so a
// reader has to test cnlFlag before using them.
void setcnl(int& flag, int& count, int& position) {
    KrtTextState& text = gKrtTextState;
    text.cnlFlag = flag;
    if (flag == 1) {
        text.cnlCount = count;
        text.cnlPosition = position;
    }
}

void setarw(int& startKind, float& startSize, int& endKind, float& endSize) {
    gKrtPens.startArrowKind = startKind;
    gKrtPens.startArrowSize = startSize;
    gKrtPens.endArrowKind = endKind;
    gKrtPens.endArrowSize = endSize;
}

// Only records the width; qldata carries this one field across its reset of the pens.
void setlwd(float& width) { gKrtPens.lineWidth = width; }

void qlspen(int& regular, int& bold) {
    gKrtPens.ipnreg = regular;
    gKrtPens.ipnbld = bold;
}

// ---------------------------------------------------------------------------- getters
void getwin(float& xwnlen, float& ywnlen, float& xwnoff, float& ywnoff) {
    const KrtFrameState& frame = gKrtFrameState;
    xwnlen = frame.xwnlen;
    ywnlen = frame.ywnlen;
    xwnoff = frame.xwnoff;
    ywnoff = frame.ywnoff;
}

void qlgwin(float& xwnlen, float& ywnlen, float& xwnoff, float& ywnoff) {
    getwin(xwnlen, ywnlen, xwnoff, ywnoff);
}

void getovp(int& iflovp) { iflovp = gKrtTextState.iflovp; }

void getmsr(float& pmufac) { pmufac = gKrtFrameState.pmufac; }

void qlgmsr(float& pmufac) { getmsr(pmufac); }

// Returns the limits in map coordinates as the user gave them, whereas qlgxyg returns the working
// limits that qlxyof derives from them.
void getxyg(int& inmxcl, float& xgdmin, float& xgdmax, int& inmyrw, float& ygdmin,
            float& ygdmax) {
    const KrtGridState& grid = gKrtGridState;
    inmxcl = grid.inmxcl;
    xgdmin = grid.xgdmin;
    xgdmax = grid.xgdmax;
    inmyrw = grid.inmyrw;
    ygdmin = grid.ygdmin;
    ygdmax = grid.ygdmax;
}

void qlgxyg(int& inmxcl, float& xgdmin, float& xgdmax, int& inmyrw, float& ygdmin,
            float& ygdmax) {
    const KrtGridState& grid = gKrtGridState;
    inmxcl = grid.inmxcl;
    // These limits follow the grid only once qlxyof has run; after a reset they are 0 until then.
    xgdmin = grid.workXmin;
    xgdmax = grid.workXmax;
    inmyrw = grid.inmyrw;
    ygdmin = grid.workYmin;
    ygdmax = grid.workYmax;
}

void getpen(int& ipnreg, int& ipnbld) {
    ipnreg = gKrtPens.ipnreg;
    ipnbld = gKrtPens.ipnbld;
}

void qlgpag(float& xpglen, float& ypglen, float& xpgoff, float& ypgoff) {
    const KrtFrameState& frame = gKrtFrameState;
    xpglen = frame.xpglen;
    ypglen = frame.ypglen;
    xpgoff = frame.xpgoff;
    ypgoff = frame.ypgoff;
}

void qlgfac(float& pltfac) { pltfac = gKrtFrameState.pltfac; }

void qlgprp(int& iflprp, float& xprfac, float& yprfac, float& zprfac) {
    const KrtViewState& view = gKrtViewState;
    iflprp = view.iflprp;
    // With the flag at 0 the factors are left as the caller had them, so the caller must preset
    // them or test the flag first.
    if (iflprp == 0) return;
    xprfac = view.xprfac;
    yprfac = view.yprfac;
    zprfac = view.zprfac;
}

void qlgnul(int& iflnul, float& zgdnul, float& epsnul) {
    const KrtGridState& grid = gKrtGridState;
    iflnul = grid.iflnul;
    if (iflnul == 0) return;
    zgdnul = grid.zgdnul;
    epsnul = grid.epsnul;
}

void qlgorn(int& iflorn, int& iaxorn) {
    iflorn = gKrtGridState.iflorn;
    if (iflorn != 0) iaxorn = gKrtGridState.iaxorn;
}

void qlgzbd(int& iflzbd, float& zbdmin, float& zbdmax) {
    const KrtGridState& grid = gKrtGridState;
    iflzbd = grid.iflzbd;
    if (iflzbd == 0) return;
    zbdmin = grid.zbdmin;
    zbdmax = grid.zbdmax;
}

void qlgbox(int& iflbox, float& xbxmin, float& xbxmax, float& ybxmin, float& ybxmax,
            float& zbxmin, float& zbxmax) {
    const KrtGridState& grid = gKrtGridState;
    iflbox = grid.iflbox;
    if (iflbox == 0) return;
    // The x and y limits are relative to the box origin, so both minima are 0 after qlxyof, while
    // the z limits below are returned unshifted.
    xbxmin = grid.workBox[0];
    xbxmax = grid.workBox[1];
    ybxmin = grid.workBox[2];
    ybxmax = grid.workBox[3];
    zbxmin = grid.zbxmin;
    zbxmax = grid.zbxmax;
}

void qlgsmt(int& iflsmt) { iflsmt = gKrtGridState.iflsmt; }

void qlgslb(int& iflslb, float& slbhgt) {
    iflslb = gKrtViewState.iflslb;
    // The height is returned even when the slab flag is 0, unlike the getters that stop at a clear
    // flag.
    slbhgt = gKrtViewState.slbhgt;
}

void qlghid(int& iflhid, int& iflund) {
    iflhid = gKrtViewState.iflhid;
    iflund = gKrtViewState.iflund;
}

void qlchgt(int& style, float& height) {
    // An unknown style yields height 0 instead of leaving the caller's value or indexing outside
    // the table.
    height = style >= 1 && style <= 6 ? gKrtTextState.textHeights[style - 1] : 0.0f;
}

void qlgnsp(int& iflnsp, int& columns, int& rows, std::vector<float>& xcoordinates,
            std::vector<float>& ycoordinates) {
    const KrtGridState& grid = gKrtGridState;
    iflnsp = grid.iflnsp;
    if (iflnsp != 1) return;
    columns = grid.nspColumns;
    rows = grid.nspRows;
    // Assignment resizes the caller's vectors to fit. The coordinates are relative to xgdmin and
    // ygdmin, not to the box minimum.
    xcoordinates = grid.xclWork;
    ycoordinates = grid.yrwWork;
}

void qlgxym(float& x, float& y) {
    const KrtGridState& grid = gKrtGridState;
    // This is the origin to subtract from map coordinates to get working ones, so the choice must
    // match qlxyof. With a box starting at x = 90, map x 100 becomes working x 10.
    x = grid.iflbox == 1 ? grid.xbxmin : grid.xgdmin;
    y = grid.iflbox == 1 ? grid.ybxmin : grid.ygdmin;
}
