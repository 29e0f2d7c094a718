// The file-type registry: every kind of file the suite knows has a stable code from 1 to
// 120 with an extension and a description. Models and loaders carry the code as the file's
// kind; file menus list files by extension; the text header writer names the kind.
#pragma once

#include <string>

constexpr int kFileTypeCount = 120;

enum FileTypeCode : int {
    kType2dGrid = 1,
    kType3dGrid = 6,
    kType3dIndicatorGrid = 9,
    kTypeAnnotation = 14,
    kTypeBaseMap = 17,
    kTypeScatteredData = 25,
    kTypeDip = 27,
    kTypeModelList = 29,
    kTypeEncryptedFaces = 35,
    kTypeFaces = 38,
    kTypeWellFaultPick = 42,
    kTypeHorizonTable = 50,
    kTypeImageRegistration = 53,
    kTypeWellLabels = 58,
    kTypeLas = 59,
    kTypePolygonLabel = 60,
    kTypePolygonLine = 63,
    kTypeLithology = 64,
    kTypeNonVerticalFault = 68,
    kTypeWellPath = 69,
    kTypePropertyData = 71,
    kTypePolygon = 73,
    kTypeSection = 81,
    kTypeSectionList = 82,
    kTypeSequence = 83,
    kTypeGridStack = 89,
    kTypeFaultThrow = 91,
    kTypeWellTops = 94,
    kTypeTraverse = 96,
    kTypeText = 98,
    kTypeUnslicedFaces = 99,
    kTypeVerticalFault = 101,
    kTypeVolumetricsPolygon = 103,
    kTypeVue = 106,
    kTypeWellBoreAnnotation = 107,
    kTypeWellData = 108,
    kTypeWellLogs = 110,
};

// The code's extension with its dot (".enc.faces" for 35); "" outside 1 to 120.
const char* getFileTypeExtension(int code);
// The code's description; "unknown" outside the table.
const char* getFileTypeDescription(int code);
// "*" followed by the code's extension ("*.dat"); "*" outside the table.
std::string getFileTypeFilter(int code);
// The code whose look-up spelling equals the name's extension (from its last '.',
// ignoring case); 0 for null, a name without '.', or an unknown extension. Codes 35 and 99
// are looked up as ".encfaces" and ".ufaces".
int getFileTypeFromExtension(const char* fileName);
