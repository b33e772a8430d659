// Schema texts that exist only in memory (a master schema, the texts of a derived schema),
// lent to the resource cache under URLs of the application's scheme,
// "quorvel://schema/0x<hex>/<name>", so that the parser, libxml2 and the resources window
// find them like downloaded texts and relative includes between them resolve.
//
// The loan takes every text back (drops its URL from the cache) when its last holder lets
// go: a specification and its copies share one loan, so a copy never outlives the texts it
// compiles from. The hexadecimal part is the loan's own address, unique among live loans,
// so two loans never overwrite each other's texts.
//
// Threads: any thread; the list of lent URLs is guarded by the loan's mutex, which is never
// held while the cache is called.
#pragma once

#include "platform/URL.h"

#include <QList>
#include <QString>

#include <mutex>

class QVXMLSchemaTextLoan {
public:
    QVXMLSchemaTextLoan() = default;
    ~QVXMLSchemaTextLoan();
    QVXMLSchemaTextLoan(const QVXMLSchemaTextLoan&) = delete;
    QVXMLSchemaTextLoan& operator=(const QVXMLSchemaTextLoan&) = delete;

    // The URL under which a text named `name` is (or would be) lent; null when `name` does
    // not make a URL.
    platform::URL URLForName(const QString& name) const;
    // Stores `text` in the resource cache under URLForName(name) and answers that URL (null,
    // and nothing stored, when the name makes none).
    platform::URL lendTextWithName(const QString& text, const QString& name);
    QList<platform::URL> lentURLs() const;

private:
    mutable std::mutex m_mutex;  // guards m_lentURLs
    QList<platform::URL> m_lentURLs;
};
