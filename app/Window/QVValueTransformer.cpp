/*
 * Converts model values to display values and back, and keeps the converters in one table by name.
 * Each transformedValue here passes an invalid value through first, then checks the stored type,
 * and only then converts; a type it does not take ends in raise. The checks look at the exact type
 * because QVariant's own conversions would quietly yield a default or converted value instead of
 * an error. Names have to be registered before a lookup finds them.
 */
#include "app/Window/QVValueTransformer.h"

#include "QVServices/QVException.h"
#include "platform/Format.h"
#include "platform/Range.h"

#include <QHash>
#include <QStringList>

namespace {

QHash<QString, std::shared_ptr<QVValueTransformer>>& registry()
{
    static auto* transformers = new QHash<QString, std::shared_ptr<QVValueTransformer>>;  // outlives exit
    return *transformers;
}

// A text's truth as the platform's strings read it: after white space and an optional sign
// and leading zeros, a first character of Y, T or a digit 1-9 (in any case) is true.
bool boolValueOfString(const QString& text)
{
    // "  -007" skips the spaces, the sign and the zeros and stops at 7: true. "000" runs off the
    // end: false. "0.5" stops at the point: false, although the number 0.5 counts as true in the
    // transformer. Only one sign is skipped, so "+-1" is false.
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    while (i < text.size() && text.at(i) == u'0')
        ++i;
    if (i >= text.size())
        return false;
    const QChar c = text.at(i);
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

bool isNumber(const QVariant& value)
{
    // Lists the types instead of asking canConvert, which also says yes for a string; strings have
    // to reach boolValueOfString.
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// The element count of a collection value; -1 for a value that is none.
qsizetype countOf(const QVariant& value)
{
    // An empty collection counts 0, so "no collection" needs a value of its own. Other containers,
    // such as a QList<int>, also give -1.
    switch (value.metaType().id()) {
    case QMetaType::QVariantList:
        return value.toList().size();
    case QMetaType::QStringList:
        return value.toStringList().size();
    case QMetaType::QVariantMap:
        return value.toMap().size();
    case QMetaType::QVariantHash:
        return value.toHash().size();
    default:
        return -1;
    }
}

}  // namespace

QVariant QVValueTransformer::reverseTransformedValue(const QVariant&) const
{
    return QVariant();
}

void QVValueTransformer::setValueTransformerForName(std::shared_ptr<QVValueTransformer> transformer,
                                                    const QString& name)
{
    // Registering a name again replaces its entry, and a null transformer removes it. Callers that
    // still hold the old one keep it alive through their shared pointer.
    if (transformer)
        registry().insert(name, std::move(transformer));
    else
        registry().remove(name);
}

std::shared_ptr<QVValueTransformer> QVValueTransformer::valueTransformerForName(const QString& name)
{
    return registry().value(name);
}

void QVValueTransformer::registerDefaultTransformers()
{
    setValueTransformerForName(std::make_shared<QVTransformerBooleanToString>(),
                               QStringLiteral("QVTransformerBooleanToString"));
    setValueTransformerForName(std::make_shared<QVTransformerRangeToString>(), QStringLiteral("QVTransformerRangeToString"));
    setValueTransformerForName(std::make_shared<QVTransformerCollectionIsEmpty>(),
                               QStringLiteral("QVTransformerCollectionIsEmpty"));
    setValueTransformerForName(std::make_shared<QVTransformerCollectionIsNotEmpty>(),
                               QStringLiteral("QVTransformerCollectionIsNotEmpty"));
}

void QVValueTransformer::raise(const char* format, const QVariant& value)
{
    // For a double given to a collection transformer the reason reads "Value (double) does not
    // respond to -count."
    const QString type = QString::fromLatin1(value.metaType().name());
    throw QVException(QStringLiteral("NSInternalInconsistencyException"), platform::format(format, type));
}

QVariant QVTransformerRangeToString::transformedValue(const QVariant& value) const
{
    if (!value.isValid())
        return QVariant();
    // Without this check value<platform::Range>() would give a default range for a value it cannot
    // convert, and the mistake would show up as a real range.
    if (value.metaType() != QMetaType::fromType<platform::Range>())
        raise("Value (%@) does not respond to -rangeValue.", value);
    return platform::stringFromRange(value.value<platform::Range>());
}

QVariant QVTransformerRangeToString::reverseTransformedValue(const QVariant& value) const
{
    if (!value.isValid())
        return QVariant();
    if (value.metaType() != QMetaType::fromType<QString>())
        raise("Value (%@) is not an NSString.", value);
    return QVariant::fromValue(platform::rangeFromString(value.toString()));
}

QVariant QVTransformerBooleanToString::transformedValue(const QVariant& value) const
{
    if (!value.isValid())
        return QVariant();
    bool truth = false;
    // A double is enough for this test: a large 64-bit integer may be rounded, but a nonzero one
    // does not become 0.
    if (isNumber(value))
        truth = value.toDouble() != 0;
    else if (value.metaType() == QMetaType::fromType<QString>())
        truth = boolValueOfString(value.toString());
    else
        raise("Value (%@) does not respond to -boolValue.", value);
    return truth ? QStringLiteral("Yes") : QStringLiteral("No");
}

QVariant QVTransformerBooleanToString::reverseTransformedValue(const QVariant& value) const
{
    if (!value.isValid())
        return QVariant();
    if (value.metaType() != QMetaType::fromType<QString>())
        raise("Value (%@) is not an NSString.", value);
    // Compares the whole text, unlike the forward direction, which looks at one character: "yes"
    // is true here, but "2" and " yes" are false. "Yes" and "No" come back as true and false.
    static const QStringList yes = {QStringLiteral("YES"), QStringLiteral("Y"), QStringLiteral("TRUE"),
                                    QStringLiteral("T"), QStringLiteral("1")};
    return yes.contains(value.toString().toUpper());
}

QVariant QVTransformerCollectionIsEmpty::transformedValue(const QVariant& value) const
{
    if (!value.isValid())
        return QVariant();
    const qsizetype count = countOf(value);
    // Has to come before the comparison with 0, or a value that is no collection would be reported
    // as not empty.
    if (count < 0)
        raise("Value (%@) does not respond to -count.", value);
    return count == 0;
}

QVariant QVTransformerCollectionIsNotEmpty::transformedValue(const QVariant& value) const
{
    if (!value.isValid())
        return QVariant();
    const qsizetype count = countOf(value);
    // Here too -1 has to be caught first: it differs from 0 and would be answered as true.
    if (count < 0)
        raise("Value (%@) does not respond to -count.", value);
    return count != 0;
}
