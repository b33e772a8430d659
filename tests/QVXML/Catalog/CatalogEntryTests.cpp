/*
 * Builds catalog entries through the factory functions of QVCatalogEntry and checks them as
 * values: what they report, how they compare, hash and copy, and how they print. A table drives
 * the first test, with one row for each of the nine factories, so the same assertions hold
 * whatever an entry maps from. The later tests take up comparison between different kinds, null
 * identifiers and URLs, and the text of descriptions. The tests share no state.
 */
#include "QVXML/Catalog/QVCatalogEntryDelegatePublicID.h"
#include "QVXML/Catalog/QVCatalogEntryNextCatalog.h"
#include "QVXML/Catalog/QVCatalogEntryRewriteSystemID.h"
#include "QVXML/Catalog/QVCatalogEntryURI.h"

#include <gtest/gtest.h>

using platform::URL;
using Entry = std::shared_ptr<QVCatalogEntry>;

namespace {

URL url(const char* text) { return URL::URLWithString(QString::fromUtf8(text)); }

}  // namespace

TEST(CatalogEntry, KindsNameTheirTypeAndWhatTheyMapFrom)
{
    const URL target = url("file:///usr/share/x");
    // The three identifier columns say which getter must answer; a null column means that getter
    // must return a null string. The next catalog row has three nulls, as such an entry maps from
    // nothing.
    struct Case {
        Entry entry;
        const char* type;
        const char* className;
        const char* publicID;
        const char* systemID;
        const char* uri;
    } cases[] = {
        {QVCatalogEntry::catalogEntryWithPublicIDURL("p", target), "Public ID", "QVCatalogEntryPublicID", "p", nullptr, nullptr},
        {QVCatalogEntry::catalogEntryWithDelegatePublicIDStartStringURL("p", target), "Delegate Public ID",
         "QVCatalogEntryDelegatePublicID", "p", nullptr, nullptr},
        {QVCatalogEntry::catalogEntryWithSystemIDURL("s", target), "System ID", "QVCatalogEntrySystemID", nullptr, "s", nullptr},
        {QVCatalogEntry::catalogEntryWithDelegateSystemIDStartStringURL("s", target), "Delegate System ID",
         "QVCatalogEntryDelegateSystemID", nullptr, "s", nullptr},
        {QVCatalogEntry::catalogEntryWithRewriteSystemIDStartStringURL("s", target), "Rewrite System ID",
         "QVCatalogEntryRewriteSystemID", nullptr, "s", nullptr},
        {QVCatalogEntry::catalogEntryWithURIURL("u", target), "URI", "QVCatalogEntryURI", nullptr, nullptr, "u"},
        {QVCatalogEntry::catalogEntryWithDelegateURIStartStringURL("u", target), "Delegate URI",
         "QVCatalogEntryDelegateURI", nullptr, nullptr, "u"},
        {QVCatalogEntry::catalogEntryWithRewriteURIStartStringURL("u", target), "Rewrite URI", "QVCatalogEntryRewriteURI",
         nullptr, nullptr, "u"},
        {QVCatalogEntry::catalogEntryWithNextCatalogURL(target), "External Catalog", "QVCatalogEntryNextCatalog", nullptr,
         nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(c.entry->catalogEntryType(), c.type);
        EXPECT_EQ(c.entry->className(), c.className);
        EXPECT_EQ(c.entry->URL(), target);
        EXPECT_EQ(c.entry->publicID().isNull(), c.publicID == nullptr);
        EXPECT_EQ(c.entry->systemID().isNull(), c.systemID == nullptr);
        EXPECT_EQ(c.entry->URI().isNull(), c.uri == nullptr);
        // At most one of the three columns is set in a row, so the order of this choice doesn't
        // matter; for the next catalog it ends up null.
        const char* from = c.publicID ? c.publicID : c.systemID ? c.systemID : c.uri;
        EXPECT_EQ(c.entry->mapFrom(), QString::fromLatin1(from));
        // A null QString and an empty one compare equal, so the line above would accept either;
        // nullness needs its own check.
        EXPECT_EQ(c.entry->mapFrom().isNull(), from == nullptr);
        EXPECT_EQ(c.entry->hasPublicID("p"), c.publicID != nullptr);
        EXPECT_EQ(c.entry->hasSystemID("s"), c.systemID != nullptr);
        EXPECT_EQ(c.entry->hasURI("u"), c.uri != nullptr);

        // The copy has to be a separate object of the same class, equal in both directions. Both
        // are asked because isEqual can hold one way and fail the other, as the next test shows.
        const Entry copy = c.entry->clone();
        EXPECT_EQ(copy->className(), c.className);
        EXPECT_NE(copy.get(), c.entry.get());
        EXPECT_TRUE(copy->isEqual(*c.entry));
        EXPECT_TRUE(c.entry->isEqual(*copy));
        EXPECT_EQ(copy->hash(), c.entry->hash());
    }
}

TEST(CatalogEntry, EqualityIsAsymmetricBetweenAPlainEntryAndItsVariant)
{
    const Entry plain = QVCatalogEntry::catalogEntryWithPublicIDURL("-//X//EN", url("file:///x"));
    const Entry delegate = QVCatalogEntry::catalogEntryWithDelegatePublicIDStartStringURL("-//X//EN", url("file:///x"));
    // The plain entry accepts the delegate with the same identifier and URL, while the delegate
    // refuses the plain one. Their hashes differ even so, so a true isEqual in one direction
    // doesn't imply equal hashes.
    EXPECT_TRUE(plain->isEqual(*delegate));
    EXPECT_FALSE(delegate->isEqual(*plain));
    EXPECT_NE(plain->hash(), delegate->hash());

    // The same text used as a system identifier is a mismatch both ways, so the kind of identifier
    // counts and not just its characters.
    const Entry system = QVCatalogEntry::catalogEntryWithSystemIDURL("-//X//EN", url("file:///x"));
    EXPECT_FALSE(plain->isEqual(*system));
    EXPECT_FALSE(system->isEqual(*plain));
    EXPECT_FALSE(plain->isEqual(*QVCatalogEntry::catalogEntryWithPublicIDURL("-//X//EN", url("file:///y"))));
    EXPECT_FALSE(plain->isEqual(*QVCatalogEntry::catalogEntryWithPublicIDURL("-//Y//EN", url("file:///x"))));
    QVCatalogEntry base(url("file:///x"));
    EXPECT_TRUE(base.isEqual(*plain));  // the base rule alone: class and URL
    EXPECT_FALSE(plain->isEqual(base));
}

TEST(CatalogEntry, MissingIdentifiersAndURLs)
{
    const Entry empty1 = QVCatalogEntry::catalogEntryWithPublicIDURL(QString(), URL());
    const Entry empty2 = QVCatalogEntry::catalogEntryWithPublicIDURL(QString(), URL());
    const Entry named = QVCatalogEntry::catalogEntryWithPublicIDURL("p", URL());
    EXPECT_TRUE(empty1->isEqual(*empty2));
    EXPECT_EQ(empty1->hash(), empty2->hash());
    EXPECT_FALSE(empty1->isEqual(*named));
    EXPECT_FALSE(named->isEqual(*empty1));
    // Null matches null but not "p", and a null query finds nothing in a named entry, so a missing
    // identifier is no wildcard.
    EXPECT_TRUE(empty1->hasPublicID(QString()));
    EXPECT_FALSE(named->hasPublicID(QString()));
    EXPECT_FALSE(empty1->hasPublicID("p"));
    EXPECT_EQ(empty1->description(), "<QVCatalogEntryPublicID: (null) -> (null)>");
}

TEST(CatalogEntry, Descriptions)
{
    EXPECT_EQ(QVCatalogEntry::catalogEntryWithNextCatalogURL(url("file:///etc/xml/catalog"))->description(),
              "<QVCatalogEntryNextCatalog: -> file:///etc/xml/catalog>");
    // The user name and password in the target are left out of the description.
    EXPECT_EQ(QVCatalogEntry::catalogEntryWithURIURL("http://u/a", url("https://bob:pw@h/a.xsd"))->description(),
              "<QVCatalogEntryURI: http://u/a -> https://h/a.xsd>");
    const Entry rewrite = QVCatalogEntry::catalogEntryWithRewriteSystemIDStartStringURL("http://x/", url("file:///y/"));
    EXPECT_EQ(rewrite->description(), "<QVCatalogEntryRewriteSystemID: http://x/ -> file:///y/>");
    EXPECT_NE(std::dynamic_pointer_cast<QVCatalogEntryRewriteSystemID>(rewrite->clone()), nullptr);
}
