/*
 * Pins what StringID promises: fixed hash values, at run time and compile time, equality that
 * compares hashes alone, and long keys stored cut short beside the hash of the whole key.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/string_id.h"

TEST(StringID, PinnedHashes) {
    EXPECT_EQ(StringID("abc").hash, 446371745u);
    EXPECT_EQ(StringID("").hash, 1315423911u);
    static_assert(StringID("abc").hash == 446371745u, "literal keys hash at compile time");
}

TEST(StringID, HighBytesCountAsSigned) {
    // 0xE9 must add -23, not 233.
    uint32_t h = 1315423911u;
    h ^= (h >> 2) + (h << 5) + static_cast<uint32_t>(-23);
    EXPECT_EQ(StringID("\xE9").hash, h & 0x7fffffffu);
}

TEST(StringID, EqualityIsByHashOnly) {
    StringID a("[ONE]");
    StringID b("[TWO]");
    b.hash = a.hash;
    EXPECT_EQ(a, b);
    EXPECT_NE(StringID("[ONE]"), StringID("[TWO]"));
}

TEST(StringID, LongKeysAreCutButHashedWhole) {
    std::string longKey = "[" + std::string(100, 'A') + "]";
    StringID id(longKey);
    EXPECT_EQ(id.view().size(), 63u);
    EXPECT_EQ(id.text[63], '\0');
    EXPECT_EQ(id.hash, hashStringID(longKey));
    // The 63 kept characters hash differently from the 102 given, so an id rebuilt from view() is
    // another id.
    EXPECT_NE(id, StringID(id.view()));
}
