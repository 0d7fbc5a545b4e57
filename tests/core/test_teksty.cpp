/*
 * Expands the text table through T10TXT into name and id rows, then checks that ids are unique and
 * in range and that an unknown id gives empty text.
 */
#include <gtest/gtest.h>
#include <set>
#include "core/Teksty.h"

namespace {
struct Row { const char *name; int id; };
const Row kAll[] = {
#define T10TXT(name, id, text) {#name, id},
#include "core/Teksty_all.inc"
#undef T10TXT
};
}

TEST(Teksty, IdentifiersAreUniqueAndInTheTableRange)
{
    std::set<int> seen;
    for (const Row &r : kAll) {
        EXPECT_TRUE(seen.insert(r.id).second) << "duplicate id " << r.id << " (" << r.name << ")";
        EXPECT_TRUE((r.id >= 64000 && r.id <= 65269) || (r.id >= 65270 && r.id <= 65279)) << r.name;
    }
}

TEST(Teksty, EditionCodeIsPolishAndUnknownIdIsEmpty)
{
    EXPECT_EQ(EditionCode(), QString("PL"));
    // 164999 lies above the highest id allowed, 65279.
    EXPECT_TRUE(Tekst(64999 + 100000).isEmpty());
}
