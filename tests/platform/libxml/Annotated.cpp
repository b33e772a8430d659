#include "Annotated.h"

#include <QRegularExpression>

namespace LibxmlTest {

QString rangeText(qint64 location, qint64 length)
{
    if (location < 0 || location >= 0x7fffffffffffffffLL)
        return QStringLiteral("{-}");
    return QStringLiteral("{%1,%2}").arg(location).arg(length);
}

Annotated::Annotated(const QString& annotated)
{
    QList<int> open;
    for (const QChar c : annotated) {
        if (c == u'⟦') {
            open.append(int(m_ranges.size()));
            m_ranges.append({m_text.size(), 0});
        } else if (c == u'⟧') {
            auto& range = m_ranges[open.takeLast()];
            range.second = m_text.size() - range.first;
        } else if (c == u'‸') {
            m_points.append(m_text.size());
        } else {
            m_text.append(c);
        }
    }
}

QString Annotated::expand(const QString& expected) const
{
    static const QRegularExpression marker(QStringLiteral("([#^$%])(\\d+)([+-]\\d+)?"));
    QString result;
    qsizetype last = 0;
    for (auto it = marker.globalMatch(expected); it.hasNext();) {
        const auto match = it.next();
        result += expected.mid(last, match.capturedStart() - last);
        const int n = match.captured(2).toInt();
        const QChar kind = match.captured(1).at(0);
        const qint64 offset = match.captured(3).toLongLong();
        if (kind == u'#')
            result += rangeText(range(n).first, range(n).second) + match.captured(3);
        else if (kind == u'^')
            result += QString::number(point(n) + offset);
        else if (kind == u'$')
            result += QString::number(range(n).first + offset);
        else
            result += QString::number(range(n).first + range(n).second + offset);
        last = match.capturedEnd();
    }
    return result + expected.mid(last);
}

}  // namespace LibxmlTest
