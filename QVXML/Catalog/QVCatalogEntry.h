// One mapping of the XML catalog: from a public identifier, a system identifier or a URI (or
// a start string of one) to a URL, or a reference to a further catalog file. Entries are
// small values: they copy (clone), compare, hash and describe themselves. The display type
// (catalogEntryType) names the kind in the preferences window and in the stored catalog.
//
// Equality is the platform's "is-a" equality and so asymmetric: `a.isEqual(b)` asks whether
// b is of a's class or a subclass of it, so a plain entry equals its delegate or rewrite
// variant with the same values while the variant does not equal the plain entry. The hash
// includes the class, so those two hash differently.
//
// Not thread-safe: an entry is changed and read on one thread; the catalog hands out copies.
#pragma once

#include "platform/URL.h"

#include <QString>
#include <memory>

class QVCatalogEntry {
public:
    explicit QVCatalogEntry(const platform::URL& url = platform::URL());
    virtual ~QVCatalogEntry() = default;

    static std::shared_ptr<QVCatalogEntry> catalogEntryWithPublicIDURL(const QString& publicID, const platform::URL& url);
    static std::shared_ptr<QVCatalogEntry> catalogEntryWithDelegatePublicIDStartStringURL(const QString& startString,
                                                                                        const platform::URL& url);
    static std::shared_ptr<QVCatalogEntry> catalogEntryWithSystemIDURL(const QString& systemID, const platform::URL& url);
    static std::shared_ptr<QVCatalogEntry> catalogEntryWithDelegateSystemIDStartStringURL(const QString& startString,
                                                                                        const platform::URL& url);
    static std::shared_ptr<QVCatalogEntry> catalogEntryWithRewriteSystemIDStartStringURL(const QString& startString,
                                                                                       const platform::URL& url);
    static std::shared_ptr<QVCatalogEntry> catalogEntryWithURIURL(const QString& URI, const platform::URL& url);
    static std::shared_ptr<QVCatalogEntry> catalogEntryWithDelegateURIStartStringURL(const QString& startString,
                                                                                   const platform::URL& url);
    static std::shared_ptr<QVCatalogEntry> catalogEntryWithRewriteURIStartStringURL(const QString& startString,
                                                                                  const platform::URL& url);
    static std::shared_ptr<QVCatalogEntry> catalogEntryWithNextCatalogURL(const platform::URL& url);
    // The entry of the display type `type` ("Public ID" ... "External Catalog", whose `from`
    // is ignored); null for any other type.
    static std::shared_ptr<QVCatalogEntry> catalogEntryWithTypeFromURL(const QString& type, const QString& from,
                                                                       const platform::URL& url);

    // A new entry of this entry's own class with the same values.
    virtual std::shared_ptr<QVCatalogEntry> clone() const;
    virtual bool isEqual(const QVCatalogEntry& other) const;
    virtual size_t hash() const;
    // "<Class: -> URL>", or "<Class: identifier -> URL>" for the identifier families.
    virtual QString description() const;
    virtual QString className() const { return QStringLiteral("QVCatalogEntry"); }

    // The display type; null here.
    virtual QString catalogEntryType() const { return QString(); }
    // The identifier or start string the entry maps from; null here and for next catalogs.
    virtual QString mapFrom() const { return QString(); }
    virtual bool hasPublicID(const QString&) const { return false; }
    virtual bool hasSystemID(const QString&) const { return false; }
    virtual bool hasURI(const QString&) const { return false; }
    virtual QString publicID() const { return QString(); }
    virtual QString systemID() const { return QString(); }
    virtual QString URI() const { return QString(); }

    // The target: the resource, the catalog to delegate to, the prefix that replaces a start
    // string, or the next catalog file. May be null.
    platform::URL URL() const { return m_URL; }
    void setURL(const platform::URL& url) { m_URL = url; }

protected:
    // Whether `other` is an instance of this entry's class or of a subclass of it.
    virtual bool isKindOfClassOf(const QVCatalogEntry& other) const;
    // The base rule of equality: `other` is of this class (or a subclass) and has the same URL.
    bool isEqualAsEntry(const QVCatalogEntry& other) const;
    size_t classAndURLHash() const;
    // The URL as descriptions print it ("(null)" for none).
    QString describedURL() const;
    // Identifier test of the three families: both null, or equal strings.
    static bool sameIdentifier(const QString& mine, const QString& given);

private:
    platform::URL m_URL;
};
