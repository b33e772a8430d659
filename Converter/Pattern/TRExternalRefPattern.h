// A reference to the grammar of another document. No stage of the converter makes one;
// every visitor answers it.
#pragma once

#include "Converter/Pattern/TRPattern.h"

#include <QString>

class TRExternalRefPattern : public TRPattern {
public:
    // Namespace and base URI absent.
    explicit TRExternalRefPattern(const QString& href) : m_href(href) {}

    const QString& href() const { return m_href; }
    void setHref(const QString& href) { m_href = href; }
    // The namespace given with the reference; null when absent.
    const QString& ns() const { return m_ns; }
    void setNs(const QString& ns) { m_ns = ns; }
    // Null when absent.
    const QString& baseURI() const { return m_baseURI; }
    void setBaseURI(const QString& baseURI) { m_baseURI = baseURI; }

    TRPatternPtr copy() const override { return std::make_shared<TRExternalRefPattern>(*this); }

protected:
    void acceptVisitSite(TRPatternVisitSite& site) override { site.visit(*this); }

private:
    QString m_href;
    QString m_ns;
    QString m_baseURI;
};
