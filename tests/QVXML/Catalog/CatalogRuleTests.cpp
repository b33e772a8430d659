/*
 * Runs a table of raw public identifiers through normalizePublicID and compares the results.
 */
#include "QVXML/Catalog/QVCatalogRule.h"

#include <gtest/gtest.h>

TEST(CatalogRule, PublicIdentifiersHaveTheirBlankRunsCollapsedAndTrimmed)
{
    const std::pair<const char*, const char*> cases[] = {
        {"-//X//DTD A//EN", "-//X//DTD A//EN"},
        {"", ""},
        {" -//X//A", "-//X//A"},
        {"-//X//A ", "-//X//A"},
        {"-//X//DTD  A", "-//X//DTD A"},
        {"-//X//DTD\tA", "-//X//DTD A"},
        {"\r\n-//X \n\t //A\n", "-//X //A"},
        {"   ", ""},
        {"a", "a"},
    };
    for (const auto& [given, expected] : cases) {
        SCOPED_TRACE(given);
        const QString normalized = QVCatalogRule::normalizePublicID(QString::fromUtf8(given));
        EXPECT_EQ(normalized, QString::fromUtf8(expected));
        // Blank input must become empty but not null. The two compare equal, so the line above
        // can't tell them apart; null is kept for a missing identifier.
        EXPECT_FALSE(normalized.isNull());
    }
    EXPECT_TRUE(QVCatalogRule::normalizePublicID(QString()).isNull());
}
