/*
 * Narrows a list of candidate types with each value and remembers which of them found a value
 * typical. The constructor fills the list before it takes the first value, and the answer is read
 * from the survivors' order and the mask.
 */
#include "Converter/Datatype/TRDatatypeInferrer.h"

TRDatatypeInferrer::TRDatatypeInferrer(std::shared_ptr<const TRDatatypeRepertoire> repertoire, const QString& value)
    : m_repertoire(std::move(repertoire))
{
    // The list holds plain pointers; the shared repertoire member keeps the types alive.
    m_possibleTypes.reserve(m_repertoire->count());
    for (quint64 i = 0; i < m_repertoire->count(); ++i)
        m_possibleTypes.push_back(&m_repertoire->typeAtIndex(i));
    addValue(value);
}

bool TRDatatypeInferrer::isWhiteSpace(QStringView value)
{
    for (const QChar c : value) {
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
    }
    return true;
}

void TRDatatypeInferrer::addValue(const QString& value)
{
    std::size_t kept = 0;
    for (const TRType* type : m_possibleTypes) {
        if (!type->matches(value))
            continue;
        if (type->isTypical(value))
            m_typicalMask |= quint64(1) << type->index();
        // Survivors move forward in place. The write position never passes the read position, so
        // order is kept and no unread entry is overwritten.
        m_possibleTypes[kept++] = type;
    }
    m_possibleTypes.resize(kept);
    if (m_allWhitespace && !isWhiteSpace(value))
        m_allWhitespace = false;
}

std::optional<TRName> TRDatatypeInferrer::typeName() const
{
    // Marks of removed candidates stay in the mask but have no effect, because only survivors are
    // looked up.
    for (const TRType* type : m_possibleTypes) {
        if (m_typicalMask & (quint64(1) << type->index()))
            return TRName(TRDatatypeRepertoire::URI(), type->name());
    }
    return std::nullopt;
}
