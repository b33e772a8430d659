/*
 * Turns a validation error into one line of display text. The variant entry point checks the type
 * and unwraps the error; the typed one builds the line from the error's user info.
 */
#include "QVXML/Model/QVTransformerValidationErrorToString.h"

#include "QVServices/QVException.h"
#include "QVXML/Model/QVXMLError.h"
#include "platform/Format.h"

QVariant QVTransformerValidationErrorToString::transformedValue(const QVariant& value)
{
    if (!value.isValid())
        return QVariant();
    // The meta type must match exactly, so a value that is merely convertible to an error is
    // refused too.
    if (value.metaType() != QMetaType::fromType<platform::Error>())
        throw QVException(QStringLiteral("NSInternalInconsistencyException"),
                          platform::format("Value (%s/%@) is not an NSError.", value.typeName(), value.toString()));
    return transformedError(value.value<platform::Error>());
}

QString QVTransformerValidationErrorToString::transformedError(const platform::Error& error)
{
    // The user-info entry wins; localizedDescription() is asked only when it is absent or empty.
    const QString ownDescription = error.userInfo.value(platform::LocalizedDescriptionKey).toString();
    const QString description = ownDescription.isEmpty() ? error.localizedDescription() : ownDescription;
    const QString suggestion = error.userInfo.value(platform::LocalizedRecoverySuggestionKey).toString();
    const QVariant kind = error.userInfo.value(QVValidationErrorKeyKind);
    const QVariant line = error.userInfo.value(QVValidationErrorKeyLine);

    QString text;
    if (kind.isValid() && line.isValid())
        text = platform::format("%@ at Line %@", kind, line);
    else if (kind.isValid())
        text = kind.toString();
    else if (line.isValid())
        text = platform::format("Line %@", line);
    text += text.isEmpty() ? description : QStringLiteral(": ") + description;
    if (!suggestion.isEmpty())
        text += text.isEmpty() ? suggestion : QStringLiteral(". ") + suggestion;
    return text;
}
