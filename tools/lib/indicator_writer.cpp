/*
 * Builds indicator grid files in memory from a plan, whole or deliberately damaged, and writes
 * them to disk. A plan comes from the caller or from zonesAndBlocksPlan; buildIndicatorGrid walks
 * it in file order and pushes its items through IndicatorBytes, which alone deals with byte order.
 * The order of those calls is the file layout, so moving one changes the format. Override fields
 * replace a written count or length while the real data still follows. damagedIndicatorGrid relies
 * on this: it alters a small known plan, builds it, and for the truncated kinds cuts bytes off the
 * end.
 */
#include "tools/lib/indicator_writer.h"

#include <algorithm>
#include <cstring>

#include "tools/lib/container_writer.h"

namespace tools {

namespace {

// Items in the machine's order, or byte-reversed for the other order.
class IndicatorBytes {
public:
    explicit IndicatorBytes(bool reversed) : reversed_(reversed) {}
    // The width written is sizeof(T), so the argument's type is part of the format: a float puts 4
    // bytes, a double 8, a uint16_t 2.
    template <class T>
    void put(T value) {
        uint8_t b[sizeof(T)];
        std::memcpy(b, &value, sizeof(T));
        if (reversed_) std::reverse(b, b + sizeof(T));
        bytes_.insert(bytes_.end(), b, b + sizeof(T));
    }
    void i32(int32_t v) { put(v); }
    void f64(double v) { put(v); }
    // A text record: int32 length + 1, the characters, a NUL (length as given when set).
    void text(const std::string& value, int64_t lengthOverride = -1) {
        // The override passes through uint32_t so that 2147483648 keeps its bit pattern and is
        // written as int32 -2147483648. The characters and the NUL below are the real ones
        // whatever length was written.
        i32(lengthOverride >= 0 ? static_cast<int32_t>(static_cast<uint32_t>(lengthOverride))
                                : static_cast<int32_t>(value.size() + 1));
        bytes_.insert(bytes_.end(), value.begin(), value.end());
        bytes_.push_back(0);
    }
    std::vector<uint8_t>& bytes() { return bytes_; }

private:
    bool reversed_;
    std::vector<uint8_t> bytes_;
};

std::vector<double> defaultGeometry(int code) {
    switch (code) {
    case 1: return {0, 300, 0, 200};
    case 2: return {0, 300, 0, 200, -50, 0};
    case 4: return {1000, 2000, 300, 200, 0.5};
    case 5: return {1000, 2000, 300, 200, 0.5, -50, 0};
    case 8: return {10, 20, 30, 300, 0, 0, 0, 200, 0, 0, 0, 50};
    // Other codes, 0 and 7 among them, give no doubles, so the node counts follow the geometry
    // code directly.
    default: return {};
    }
}

}  // namespace

IndicatorGridPlan zonesAndBlocksPlan(int32_t nx, int32_t ny, int32_t nz, int zones, int blocks) {
    IndicatorGridPlan plan;
    plan.nx = nx;
    plan.ny = ny;
    plan.nz = nz;
    IndicatorAttributePlan zone{"Zone", {}, {}}, block{"FaultBlock", {}, {}};
    // One entry per zone and block pair, zones running fastest. With 3 zones and 2 blocks, entry 4
    // is zone 4 % 3 + 1 = 2 and block 4 / 3 + 1 = 2, "Block B".
    for (int e = 0; e < zones * blocks; ++e) {
        zone.names.push_back("Zone " + std::to_string(e % zones + 1));
        zone.ids.push_back(e % zones + 1);
        // Letters start again at A after 26 blocks, while the ids go on counting.
        block.names.push_back(std::string("Block ") + static_cast<char>('A' + (e / zones) % 26));
        block.ids.push_back(e / zones + 1);
    }
    plan.attributes = {zone, block};
    for (int32_t k = 0; k < nz; ++k)
        for (int32_t j = 0; j < ny; ++j)
            for (int32_t i = 0; i < nx; ++i) {
                if (k == 0 && j == 0) {
                    plan.codes.push_back(0xFFFF);
                    continue;
                }
                // Splits the layers into nearly equal groups: with nz = 4 and 3 zones, layers 0 to
                // 3 get zones 0, 0, 1, 2.
                int zoneIndex = std::min(zones - 1, k * zones / std::max(nz, 1));
                // A fault plane across x, leaning with depth, splits the blocks.
                int blockIndex = std::min(blocks - 1, (i + k / 2) * blocks / std::max(nx, 1));
                // The inverse of the entry numbering above. With nx = 6, 3 zones and 2 blocks,
                // node i = 2 in layer k = 2 has block (2 + 1) * 2 / 6 = 1 and zone 1, so code 4.
                // The lean can push the block past the last one (i = 5 there gives 2), hence its
                // clamp.
                plan.codes.push_back(static_cast<uint16_t>(blockIndex * zones + zoneIndex));
            }
    return plan;
}

std::vector<uint8_t> buildIndicatorGrid(const IndicatorGridPlan& plan) {
    IndicatorBytes out(plan.otherByteOrder);
    // On a little-endian machine this comes out as E3 2A 5E F4, or as F4 5E 2A E3 when reversed,
    // so the first word reveals the byte order.
    out.i32(static_cast<int32_t>(0xF45E2AE3u));
    out.i32(plan.version);
    // GeoCube3d record.
    out.i32(plan.recordVersion);
    if (plan.oldSpaceRecord) {
        out.i32(plan.zUnit);
    } else {
        // The -1 stands where the older record has its z unit; the datum and the unit then follow.
        out.i32(-1);
        out.f64(plan.zDatum);
        out.i32(plan.zUnit);
    }
    out.i32(plan.xyUnit);
    out.i32(plan.projectionType);
    // Type -1 ends the projection part here, with no zone, ellipsoid or parameters.
    if (plan.projectionType != -1) {
        out.i32(plan.zone);
        out.i32(plan.ellipsoid);
        for (double p : plan.projectionParameters) out.f64(p);
    }
    out.i32(plan.geometryCode);
    // Doubles given in the plan are written as they are, however many there are; their number is
    // not matched to the geometry code.
    for (double v : plan.geometry.empty() ? defaultGeometry(plan.geometryCode) : plan.geometry) out.f64(v);
    out.i32(plan.nx);
    out.i32(plan.ny);
    out.i32(plan.nz);
    // Version 1 has no surface flag at all; from version 2 on the flag is written even when no
    // surfaces follow.
    if (plan.version >= 2) {
        out.i32(plan.surfaces ? 1 : 0);
        if (plan.surfaces) {
            size_t layer = static_cast<size_t>(plan.nx) * static_cast<size_t>(plan.ny);
            // A list shorter than the layer is filled up node by node: base values continue as 100
            // + i, spacings as 2.
            for (size_t i = 0; i < layer; ++i) out.put(i < plan.base.size() ? plan.base[i] : 100.0f + i);
            for (size_t i = 0; i < layer; ++i) out.put(i < plan.spacing.size() ? plan.spacing[i] : 2.0f);
        }
    }
    // Attributes.
    out.i32(plan.attributeCountOverride >= 0 ? static_cast<int32_t>(plan.attributeCountOverride)
                                             : static_cast<int32_t>(plan.attributes.size()));
    // Walks the real list, so a false attribute count above leaves the records themselves intact.
    for (size_t a = 0; a < plan.attributes.size(); ++a) {
        const IndicatorAttributePlan& attribute = plan.attributes[a];
        out.text(attribute.name, a == 0 ? plan.firstTextLengthOverride : -1);
        out.i32(a == 0 && plan.firstNameCountOverride >= 0 ? static_cast<int32_t>(plan.firstNameCountOverride)
                                                           : static_cast<int32_t>(attribute.names.size()));
        // Names go out from last to first but ids from first to last. The test comes before the
        // decrement, so the unsigned index stops after 0 and an empty list writes nothing.
        for (size_t n = attribute.names.size(); n-- > 0;) out.text(attribute.names[n]);
        // Counted apart from the names, which lets a plan hold lists of different lengths.
        out.i32(static_cast<int32_t>(attribute.ids.size()));
        for (int32_t id : attribute.ids) out.i32(id);
    }
    size_t nodes = static_cast<size_t>(plan.nx) * static_cast<size_t>(plan.ny) * static_cast<size_t>(plan.nz);
    if (plan.codes.empty()) {
        // Codes 0 to 4 with a gap at each seventh node: nodes 0 to 7 get 0, 1, 2, 3, 4, 0, 0xFFFF,
        // 2.
        for (size_t i = 0; i < nodes; ++i) out.put(static_cast<uint16_t>(i % 7 == 6 ? 0xFFFF : i % 5));
    } else {
        // Written as given, without comparing their number with nx * ny * nz.
        for (uint16_t code : plan.codes) out.put(code);
    }
    std::vector<uint8_t> bytes = std::move(out.bytes());
    // Can only shorten: a limit at or beyond the size leaves the file whole.
    if (plan.truncateTo > 0 && plan.truncateTo < bytes.size()) bytes.resize(plan.truncateTo);
    return bytes;
}

bool writeIndicatorGrid(const std::string& path, const IndicatorGridPlan& plan) {
    return writeBytes(path, buildIndicatorGrid(plan));
}

// ---- Broken files ---------------------------------------------------------------------

std::vector<IndicatorDamage> allIndicatorDamages() {
    // A new enumerator must be added here by hand, as well as to the name switch below.
    return {IndicatorDamage::Version4,          IndicatorDamage::RecordVersion2,     IndicatorDamage::Truncated,
            IndicatorDamage::TruncatedAttributes, IndicatorDamage::HugeAttributeCount, IndicatorDamage::HugeNameCount,
            IndicatorDamage::TextLength2Pow31,  IndicatorDamage::HugeTextLength,     IndicatorDamage::HugeNodeCounts,
            IndicatorDamage::NamesAndIdsDiffer, IndicatorDamage::IdsBeyond256};
}

const char* indicatorDamageName(IndicatorDamage damage) {
    switch (damage) {
    case IndicatorDamage::Version4: return "Version4";
    case IndicatorDamage::RecordVersion2: return "RecordVersion2";
    case IndicatorDamage::Truncated: return "Truncated";
    case IndicatorDamage::TruncatedAttributes: return "TruncatedAttributes";
    case IndicatorDamage::HugeAttributeCount: return "HugeAttributeCount";
    case IndicatorDamage::HugeNameCount: return "HugeNameCount";
    case IndicatorDamage::TextLength2Pow31: return "TextLength2Pow31";
    case IndicatorDamage::HugeTextLength: return "HugeTextLength";
    case IndicatorDamage::HugeNodeCounts: return "HugeNodeCounts";
    case IndicatorDamage::NamesAndIdsDiffer: return "NamesAndIdsDiffer";
    case IndicatorDamage::IdsBeyond256: return "IdsBeyond256";
    }
    return "?";
}

bool indicatorDamageRefused(IndicatorDamage damage) { return damage != IndicatorDamage::IdsBeyond256; }

std::vector<uint8_t> damagedIndicatorGrid(IndicatorDamage damage, bool otherByteOrder) {
    // The base plan has 6 * 5 * 4 = 120 nodes and 3 * 2 = 6 entries per attribute; the cuts at the
    // end depend on these sizes.
    IndicatorGridPlan plan = zonesAndBlocksPlan(6, 5, 4, 3, 2);
    plan.otherByteOrder = otherByteOrder;
    switch (damage) {
    case IndicatorDamage::Version4: plan.version = 4; break;
    case IndicatorDamage::RecordVersion2: plan.recordVersion = 2; break;
    // Both truncated kinds leave the plan alone and are cut after building.
    case IndicatorDamage::Truncated: break;
    case IndicatorDamage::TruncatedAttributes: break;
    case IndicatorDamage::HugeAttributeCount: plan.attributeCountOverride = 2147483647; break;
    case IndicatorDamage::HugeNameCount: plan.firstNameCountOverride = 2147483647; break;
    case IndicatorDamage::TextLength2Pow31: plan.firstTextLengthOverride = 2147483648LL; break;
    case IndicatorDamage::HugeTextLength: plan.firstTextLengthOverride = 2147483647; break;
    case IndicatorDamage::HugeNodeCounts:
        plan.nx = plan.ny = plan.nz = 1 << 20;
        // The codes must not be empty here: an empty list would make the builder generate a
        // pattern for all 2^60 nodes.
        plan.codes.assign(16, 1);
        break;
    case IndicatorDamage::NamesAndIdsDiffer:
        plan.attributes[0].names = {"a", "b", "c"};
        plan.attributes[0].ids = {1, 2};
        break;
    case IndicatorDamage::IdsBeyond256:
        plan.attributes[0].ids[0] = 300;
        plan.attributes[1].ids[1] = 70000;
        break;
    }
    std::vector<uint8_t> bytes = buildIndicatorGrid(plan);
    // The file ends in 120 two-byte codes, so 9 bytes take four codes and half of a fifth.
    if (damage == IndicatorDamage::Truncated) bytes.resize(bytes.size() - 9);
    // Drops all 240 bytes of codes and 13 more. The last attribute ends in six 4-byte ids, so 11
    // of those 24 bytes remain and the cut falls inside the third id.
    if (damage == IndicatorDamage::TruncatedAttributes) bytes.resize(bytes.size() - 2 * 6 * 5 * 4 - 13);
    return bytes;
}

}  // namespace tools
