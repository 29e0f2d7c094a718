// Binary well display files (.bwd) for tests, fuzzing and the demo: a writer of the format
// record by record, sample displays that use every record kind, and broken variants that the
// reader must refuse.
//
// Everything is big-endian: int32, float32 and float64 words. The header's optional fields
// follow the version as the reader tests it (float32 widened to double): above 7.01 a reserved
// int32, above 7.99 a reserved double, above 8.005 two reserved texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct BwdRgb {
    int red = 0, green = 0, blue = 0;
};

class BwdWriter {
public:
    // Starts a file with the header fields; an empty colour list writes a count of 0.
    BwdWriter(float version, double sizeScale, const double origin[3], double depthOffset,
              const std::vector<BwdRgb>& colors, const std::string& title = "well display");

    // ---- styles (opcodes 0, 1, 2, 3, 16) ------------------------------------------------
    BwdWriter& lineStyle(int colorIndex, int lineCode, float width);
    BwdWriter& fillStyle(int colorIndex, int pattern, float scale);
    BwdWriter& symbolStyle(int colorIndex, int symbol, float size);
    BwdWriter& textStyle(int colorIndex, int font, float height, int weight, int anchor);
    BwdWriter& outlineStyle(int colorIndex, int lineCode, float width, int outline);

    // ---- paths and records (opcodes 4 to 15) --------------------------------------------
    // Points as X, Y, Z and measured depth of each.
    BwdWriter& path(const std::vector<float>& x, const std::vector<float>& y, const std::vector<float>& z,
                    const std::vector<float>& depth);
    BwdWriter& track(float left, float right);
    BwdWriter& curve(const std::vector<float>& values, const std::vector<float>& depths);
    BwdWriter& pathInterval(float top, float bottom);
    BwdWriter& trackLine(float value, float top, float bottom);
    BwdWriter& depthMark(float depth);
    BwdWriter& sampledCurve(float step, float first, const std::vector<float>& values);
    BwdWriter& filledArea(const std::vector<float>& values, const std::vector<float>& depths);
    BwdWriter& filledAreaWithOutline(const std::vector<float>& values, const std::vector<float>& depths);
    BwdWriter& symbol(float value, float depth);
    BwdWriter& text(float value, float depth, const std::string& text);
    // Opcode 14 or any other opcode without a payload.
    BwdWriter& bareOpcode(int opcode);

    // ---- raw words (for broken variants) -------------------------------------------------
    BwdWriter& int32(int32_t value);
    BwdWriter& float32(float value);
    BwdWriter& float64(double value);

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    // Writes the bytes to path; false when the file cannot be written.
    bool write(const std::string& path) const;

private:
    BwdWriter& floats(const std::vector<float>& values);
    BwdWriter& lengthText(const std::string& text);
    std::vector<uint8_t> bytes_;
};

// The versions the tools write: 7.0, 7.01, 7.99, 8.0 and 8.01.
std::vector<float> bwdVersions();

// A small display on one vertical well from (0, 0, 0) down to (0, 0, -100), depths 0..100,
// with every record kind: a track from 0 to 10; in a line style of code 1 (colour 0) a curve
// and a sampled curve; in one of code 2 (colour 1) a path interval, a track line and a depth
// mark; a solid fill of five points (colour 2), a symbol 1.5 high (colour 3) at (5, 25), the
// text "Top A" 3 high (colour 0) at (5, 75), opcode 14, an unknown opcode
// 77, and opcode 15 after an outline style (colour 3) with its flag set, followed by a curve
// (drawn in the outline style). With colours a
// table of four entries, without them colour indices into the 72 default ones.
BwdWriter sampleWellDisplay(float version, bool withColors);

// Two wells over the demo model (UTM metres, depth as Z from 1800 to 2600): each with a
// track, a log curve, a shaded fill, depth marks every 100 metres and texts with the zone
// tops.
BwdWriter demoWellDisplay();

// Broken variants of the sample display.
enum class BwdDamage {
    BadMagic,         // "nilb"
    TruncatedRecord,  // the file ends inside a curve
    NegativeCount,    // a curve of -3 points
    OnePointPath,     // a path of one point
    BadColorIndex,    // a line style of colour 4 with a table of four
    CountPastEnd,     // a curve that claims more points than the file holds
    HugeColorCount,   // a colour count of 2^31 - 1
    NegativeColorCount,  // a colour count of -7
    TruncatedHeader,  // the file ends inside the colour table
    NulBytes          // the sample's length of NUL bytes
};
std::vector<BwdDamage> allBwdDamages();
const char* bwdDamageName(BwdDamage damage);
std::vector<uint8_t> damagedBwdFile(BwdDamage damage);

}  // namespace tools
