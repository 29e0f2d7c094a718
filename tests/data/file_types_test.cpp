/*
 * Checks the lookup from file names to numeric type codes and from codes back to extension,
 * description and filter, ending with a loop that sends each code through its extension and back.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/file_types.h"

TEST(FileTypes, ExtensionLookups) {
    struct Case { const char* name; int code; };
    // Case is ignored and only the text after the last dot counts: x.enc.faces gives 38,
    // x.encfaces 35. A dot in a directory name is no extension, so a.b/c gives 0.
    for (Case c : {Case{"model.FACES", 38}, Case{"a.b/c", 0}, Case{"noext", 0}, Case{"well.JPG", 57},
                   Case{"well.jpeg", 56}, Case{"x.enc.faces", 38}, Case{"x.encfaces", 35}, Case{"x.ufaces", 99},
                   Case{"d/a.dat", 25}, Case{"z.znclr", 120}, Case{"a.2grd", 1}, Case{"v.vue", 106}}) {
        EXPECT_EQ(getFileTypeFromExtension(c.name), c.code) << c.name;
    }
    EXPECT_EQ(getFileTypeFromExtension(nullptr), 0);
}

TEST(FileTypes, CodesToTexts) {
    EXPECT_STREQ(getFileTypeExtension(35), ".enc.faces");
    EXPECT_STREQ(getFileTypeExtension(99), ".unsliced.faces");
    EXPECT_STREQ(getFileTypeExtension(0), "");
    EXPECT_STREQ(getFileTypeExtension(121), "");
    EXPECT_STREQ(getFileTypeDescription(0), "unknown");
    EXPECT_STREQ(getFileTypeDescription(25), "scattered data");
    EXPECT_STREQ(getFileTypeDescription(106), "defined view/files (3D Ivevuz)");
    EXPECT_EQ(getFileTypeFilter(25), "*.dat");
    EXPECT_EQ(getFileTypeFilter(0), "*");
    // Every written extension without a second dot finds its own code again.
    for (int code = 1; code <= kFileTypeCount; ++code) {
        std::string name = std::string("f") + getFileTypeExtension(code);
        // Codes 35 and 99 write .enc.faces and .unsliced.faces, whose last part is the extension
        // of code 38.
        int expected = (code == 35 || code == 99) ? 38 : code;
        EXPECT_EQ(getFileTypeFromExtension(name.c_str()), expected) << name;
    }
}
