/*
 * Normalises a value by the datatype's white-space mode and hands the result to the subclass's
 * tests. Validation and value creation both take this path, so a subclass sees only normalised
 * strings. The static helpers first look for a character that needs changing, and return the given
 * string when there is none.
 */
#include "Converter/Datatype/TRDatatypeBase.h"

#include "Converter/Datatype/TRDatatypeException.h"
#include "platform/Format.h"

namespace {

// Narrower than Unicode white space: a no-break space, for example, counts as content.
bool isWhiteSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

}  // namespace

bool TRDatatypeBase::isValidInValidationContext(const QString& value, const TRValidationContext* context) const
{
    const QString normalized = normalizeWhitespace(value);
    return lexicallyAllowsValue(normalized) && allowsValueInValidationContext(normalized, context);
}

void TRDatatypeBase::checkValidInValidationContext(const QString& value, const TRValidationContext* context) const
{
    if (!isValidInValidationContext(value, context)) {
        // The message quotes the value as given, before normalisation, and the context only as an
        // address.
        throw TRDatatypeException(platform::format("Value \"%@\" is not valid in validation context %@", value,
                                                   static_cast<const void*>(context)));
    }
}

// Only the lexical test is made here. A restriction has to refuse a value in
// getValueInValidationContext, by answering null.
QString TRDatatypeBase::createValueInValidationContext(const QString& value, const TRValidationContext* context) const
{
    const QString normalized = normalizeWhitespace(value);
    if (!lexicallyAllowsValue(normalized))
        return QString();
    return getValueInValidationContext(normalized, context);
}

bool TRDatatypeBase::allowsValueInValidationContext(const QString&, const TRValidationContext*) const
{
    return true;
}

QString TRDatatypeBase::normalizeWhitespace(const QString& value) const
{
    switch (m_whitespace) {
    case TRWhitespaceMode::Collapse:
        return collapseWhitespace(value);
    case TRWhitespaceMode::Replace:
        return replaceWhitespace(value);
    case TRWhitespaceMode::Preserve:
        break;
    }
    return value;
}

// For "a  b" the answer is 2, the second space; for "a b" it is -1.
qsizetype TRDatatypeBase::collapseStart(QStringView value)
{
    const qsizetype length = value.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = value[i];
        if (c == u'\t' || c == u'\n' || c == u'\r')
            return i;
        if (c == u' ' && (i == 0 || i == length - 1 || value[i - 1] == u' '))
            return i;
    }
    return -1;
}

QString TRDatatypeBase::collapseWhitespace(const QString& value)
{
    const qsizetype start = collapseStart(value);
    if (start < 0)
        return value;
    QString collapsed;
    collapsed.reserve(value.size());
    collapsed.append(QStringView(value).left(start));
    // The kept prefix may end in a space, which must count as the start of the run. With "a  b"
    // the prefix is "a " and the space at 2 is dropped, giving "a b".
    bool afterSpace = start == 0 || value[start - 1] == u' ';
    for (qsizetype i = start; i < value.size(); ++i) {
        const QChar c = value[i];
        if (isWhiteSpace(c)) {
            if (!afterSpace)
                collapsed.append(u' ');
            afterSpace = true;
        } else {
            collapsed.append(c);
            afterSpace = false;
        }
    }
    // Runs are already joined, so at most one trailing space can be left.
    if (collapsed.endsWith(u' '))
        collapsed.chop(1);
    return collapsed;
}

QString TRDatatypeBase::replaceWhitespace(const QString& value)
{
    qsizetype i = 0;
    while (i < value.size() && value[i] != u'\t' && value[i] != u'\n' && value[i] != u'\r')
        ++i;
    if (i == value.size())
        return value;
    // The length never changes, so the index found in the original is valid in the copy, and
    // everything before it needs no second look.
    QString replaced = value;
    for (; i < replaced.size(); ++i) {
        if (replaced[i] == u'\t' || replaced[i] == u'\n' || replaced[i] == u'\r')
            replaced[i] = u' ';
    }
    return replaced;
}
