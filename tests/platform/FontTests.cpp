#include "platform/Font.h"
#include "platform/FontLookup.h"

#include <QFontDatabase>
#include <gtest/gtest.h>

using platform::Font;

namespace {

// Takes the system lookup away for the test's span, as in a program that never installed it.
class WithoutSystemFonts {
public:
    WithoutSystemFonts() { platform::detail::setFontLookup(nullptr); }
    ~WithoutSystemFonts() { Font::installSystemFonts(); }
};

}  // namespace

TEST(Font, WithoutTheSystemLookupNoFamilyIsFoundAndSystemFontsAreUnnamed)
{
    const QString family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    {
        WithoutSystemFonts without;
        EXPECT_EQ(Font::fontWithNameSize(family, 12), std::nullopt);
        EXPECT_EQ(Font::systemFont(11), (Font{QString(), 11}));
        EXPECT_EQ(Font::userFixedPitchFont(0), Font{});
    }
    // Installed (as the test main does), the system's own font and families answer again.
    EXPECT_EQ(Font::systemFont(0), Font::fromQFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont)));
    EXPECT_EQ(Font::systemFont(9).pointSize, 9);
    if (QFontDatabase::families().contains(family)) {
        EXPECT_EQ(Font::fontWithNameSize(family, 12), (Font{family, 12}));
    }
    EXPECT_EQ(Font::fontWithNameSize(QString(), 12), std::nullopt);
}
