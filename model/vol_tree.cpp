// Volumes of a faces model and the walks over the volume tree.
#include "model/vol.h"

#include <cstring>

namespace {

// Parent type of each volume type (types 0, 1, 2).
constexpr uint32_t kParentType[3] = {kVolHierarchyRoot, kVolFaultBlock, kVolZone};

// A negative type or id matches everything, so passing -1 for both selects every volume.
bool matches(const Vol* volume, int type, int id) {
    return (type < 0 || VolType(volume) == static_cast<uint32_t>(type)) &&
           (id < 0 || volume->id == static_cast<uint32_t>(id));
}

// Covers the given volume, its following siblings and all their subtrees, and counts matches even
// where the mark already had the wanted state.
int markWalk(Vol* volume, int type, int id, bool set) {
    int matched = 0;
    for (Vol* at = volume; at; at = at->next) {
        if (at->child) matched += markWalk(at->child, type, id, set);
        if (matches(at, type, id)) {
            if (set)
                at->flags |= kVolMark;
            else
                at->flags &= ~kVolMark;
            ++matched;
        }
    }
    return matched;
}

// Unlike the mark walk, this leaves the siblings of the starting volume alone. Bits outside the
// mask are still set: flags 0x311 with mask 0x300 and bits 0x100 become 0x111.
void setFlagsSubtree(Vol* volume, uint32_t mask, uint32_t bits) {
    volume->flags = bits | (volume->flags & ~mask);
    for (Vol* child = volume->child; child; child = child->next) setFlagsSubtree(child, mask, bits);
}

void setKeySubtree(Vol* volume, uint32_t key) {
    volume->key = key;
    for (Vol* child = volume->child; child; child = child->next) setKeySubtree(child, key);
}

// Hands out the elements of one array in order; nextFree starts at 3 because the three root
// volumes take the first places.
struct TreeBuild {
    Vol* volumes;
    int nextFree;
    int total;
};

// Gives count new children of type to the volume (before its existing children).
void addChildren(TreeBuild* build, Vol* parent, uint32_t type, uint32_t count) {
    Vol* previousFirst = parent->child;
    Vol* last = nullptr;
    for (uint32_t j = 0; j < count; ++j) {
        // Error level ends the program, so the array is not overrun.
        if (build->nextFree >= build->total) LogWrite(kLogError, "VolTreeCreate: Inconsistant volume tree build");
        Vol* child = &build->volumes[build->nextFree++];
        child->parent = parent;
        // The type bits must be cleared first, since VolCreate sets all four of them and an OR
        // alone would leave type 15.
        child->flags = (child->flags & ~kVolTypeMask) | type | kVolShowMask;
        // Ids restart at 0 under each parent, so type and id together can match several volumes of
        // the tree.
        child->id = static_cast<uint16_t>(j);
        child->next = nullptr;
        if (last)
            last->next = child;
        else
            parent->child = child;
        last = child;
    }
    if (last) last->next = previousFirst;
}

// Descends until it meets the proper parent type or a volume without children, which is how an
// absent type is bridged. With counts 2, 0, 3 the two fault blocks have no zones, so each takes
// three property volumes directly. This relies on types being placed in ascending order.
void placeType(TreeBuild* build, Vol* volume, uint32_t type, uint32_t count) {
    if (VolType(volume) == kParentType[type] || !volume->child) {
        addChildren(build, volume, type, count);
        return;
    }
    for (Vol* child = volume->child; child; child = child->next) placeType(build, child, type, count);
}

}  // namespace

Vol* VolCreate(Vol* volumes, int n) {
    if (n <= 0) LogWrite(kLogError, "VolCreate: Invalid number %d", n);
    if (!volumes) volumes = static_cast<Vol*>(MemAlloc(sizeof(Vol) * static_cast<size_t>(n)));
    for (int i = 0; i < n; ++i) {
        Vol* volume = &volumes[i];
        std::memset(volume, 0, sizeof *volume);
        volume->index = -1;
        volume->next = i + 1 < n ? &volumes[i + 1] : nullptr;
        // The minimum lies above the maximum, which marks the box as holding nothing yet.
        volume->box[0] = volume->box[1] = volume->box[2] = 1.0f;
        volume->box[3] = volume->box[4] = volume->box[5] = -1.0f;
        volume->flags = kVolCreateFlags;
    }
    return volumes;
}

// The array goes back in a single free, so volumes must be the start of an allocated array, not a
// volume inside one. Second lists have no ownership flag and are only dropped.
void VolDelete(Vol* volumes, int n) {
    if (!volumes) {
        LogWrite(kLogError, "VolDelete: Passed Null Volume");
        return;
    }
    for (int i = 0; i < n; ++i) {
        // A list that VolListAdd made its own is freed; one pointing into the shared array
        // of the model is not.
        if ((volumes[i].flags & kVolOwnsFirstList) && volumes[i].firstList) MemFree(volumes[i].firstList);
        volumes[i].firstList = nullptr;
        volumes[i].secondList = nullptr;
        volumes[i].firstCount = 0;
        volumes[i].secondCount = 0;
    }
    MemFree(volumes);
}

Vol* VolTreeCreate(const uint32_t counts[3], int* totalOut) {
    // Number of volumes of each present type: its count times that of its nearest present
    // ancestor type.
    int total = 3;
    // Counts 2, 3, 4 give 3 + 2 + 6 + 24 = 35 volumes; counts 2, 0, 3 give 3 + 2 + 6 = 11.
    int ancestorVolumes = 1;
    for (int t = 0; t < 3; ++t) {
        if (counts[t] == 0) continue;
        ancestorVolumes *= static_cast<int>(counts[t]);
        total += ancestorVolumes;
    }
    Vol* volumes = VolCreate(nullptr, total);
    // VolCreate chained the whole array as siblings. Left in place, those links would make the
    // walks reach volumes twice, as the root would still point to the exterior that is also its
    // child.
    for (int i = 0; i < total; ++i) volumes[i].next = nullptr;

    Vol* root = &volumes[0];
    Vol* exterior = &volumes[1];
    Vol* hierarchy = &volumes[2];
    root->flags = (root->flags & ~kVolTypeMask) | kVolModelRoot | kVolShowMask;
    // The exterior loses its show, drawing and line flags (0x1C0000 is the three line bits), so
    // VolTreeVisitPolys passes over it.
    exterior->flags = (exterior->flags & ~(kVolTypeMask | kVolShowMask | kVolDrawingFlags | 0x1C0000u)) | kVolExterior;
    hierarchy->flags = (hierarchy->flags & ~kVolTypeMask) | kVolHierarchyRoot;
    root->child = exterior;
    exterior->parent = root;
    exterior->next = hierarchy;
    hierarchy->parent = root;

    TreeBuild build{volumes, 3, total};
    for (uint32_t t = 0; t < 3; ++t)
        if (counts[t] != 0) placeType(&build, hierarchy, t, counts[t]);

    // The count equals the array length only if the build used up every element and linked it
    // below the root.
    if (VolTreeCount(root) != total) LogWrite(kLogError, "VolTreeCreate: Inconsistant volume tree build");
    if (totalOut) *totalOut = total;
    return volumes;
}

int VolTreeCount(const Vol* volume) {
    int count = 0;
    for (const Vol* at = volume; at; at = at->next) count += 1 + VolTreeCount(at->child);
    return count;
}

int VolTreeMark(Vol* volume, int type, int id) { return markWalk(volume, type, id, true); }

int VolTreeUnmark(Vol* volume, int type, int id) { return markWalk(volume, type, id, false); }

// A null volume gives null, which ends the recursion at leaves. Marked volumes are found below
// unmarked ones too.
Vol* VolTreeFindMarked(Vol* volume) {
    for (Vol* at = volume; at; at = at->next) {
        if (Vol* found = VolTreeFindMarked(at->child)) return found;
        if (at->flags & kVolMark) return at;
    }
    return nullptr;
}

// An unmarked volume hides its subtree, so a marked volume is reached only when its ancestors
// within the walk are marked as well. A failing callback does not stop the walk; it only changes
// the final result.
int VolTreeVisitMarked(Vol* volume, int type, VolVisitFn callback, void* user) {
    int result = 0;
    for (Vol* at = volume; at; at = at->next) {
        if (!(at->flags & kVolMark)) continue;
        if (at->child && VolTreeVisitMarked(at->child, type, callback, user) != 0) result = kStatusError;
        if ((type < 0 || VolType(at) == static_cast<uint32_t>(type)) && callback(at, user) != 0) result = kStatusError;
    }
    return result;
}

void VolTreeSetFlags(Vol* volume, uint32_t mask, uint32_t bits) { setFlagsSubtree(volume, mask, bits); }

void VolTreeSetKey(Vol* volume, uint32_t key) { setKeySubtree(volume, key); }

int VolListAdd(Vol* volume, Surf* surface) {
    for (int i = 0; i < volume->firstCount; ++i)
        if (volume->firstList[i] == surface) return i;
    int length = volume->firstCount;
    // firstCount has 16 bits, so a list of 65535 entries cannot take another.
    if (length >= 0xFFFF) LogWrite(kLogError, "VolListAdd: Too many surfaces in volume %d", volume->index);
    // No capacity is stored; an owned list is taken to be full at each multiple of 8. A borrowed
    // list is copied at any length before the first append, so the shared array is never written:
    // 5 borrowed entries move to room for 13, and the next growth comes at 8.
    if (length % 8 == 0 || !(volume->flags & kVolOwnsFirstList)) {
        Surf** grown = static_cast<Surf**>(MemAlloc(sizeof(Surf*) * static_cast<size_t>(length + 8)));
        if (length > 0) std::memcpy(grown, volume->firstList, sizeof(Surf*) * static_cast<size_t>(length));
        // The old list is freed only after the copy, and only when the volume owns it.
        if ((volume->flags & kVolOwnsFirstList) && volume->firstList) MemFree(volume->firstList);
        volume->firstList = grown;
        volume->flags |= kVolOwnsFirstList;
    }
    volume->firstList[length] = surface;
    volume->firstCount = static_cast<uint16_t>(length + 1);
    return length;
}
