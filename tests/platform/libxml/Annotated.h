// Test inputs with positions marked inside them: "⟦" and "⟧" enclose range n (numbered by
// their opening marker, nesting allowed) and "‸" marks point n. Markers are removed from
// the text; positions count UTF-16 units of what is left.
//
// Expected texts refer to them: "#n" becomes range n as "{location,length}"; "^n" point n's
// index, "$n" the start and "%n" the end of range n, each optionally followed by +k or -k.
#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace LibxmlTest {

class Annotated {
public:
    explicit Annotated(const QString& annotated);

    const QString& text() const { return m_text; }
    std::pair<qint64, qint64> range(int n) const { return m_ranges.at(n); }
    int rangeCount() const { return int(m_ranges.size()); }
    qint64 point(int n) const { return m_points.at(n); }

    // Replaces the references in `expected` by the marked positions.
    QString expand(const QString& expected) const;

private:
    QString m_text;
    QList<std::pair<qint64, qint64>> m_ranges;
    QList<qint64> m_points;
};

// "{location,length}", or "{-}" for no position (a negative location or NotFound).
QString rangeText(qint64 location, qint64 length);

}  // namespace LibxmlTest
