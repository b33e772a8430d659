// Helpers for the diagnostic texts ("description") of converter objects.
#pragma once

#include <QString>
#include <QVariantList>

#include <memory>
#include <typeinfo>
#include <vector>

// The unqualified C++ class name of a dynamic type ("TRChoicePattern").
QString TRClassName(const std::type_info& type);

template <typename T>
QString TRClassNameOf(const T& object)
{
    return TRClassName(typeid(object));
}

// The platform's list form, "(\n    a,\n    b\n)", of the members' descriptions; a null
// member prints "(null)".
QString TRDescribeTexts(const QVariantList& texts);

template <typename T>
QString TRDescribeList(const std::vector<std::shared_ptr<T>>& list)
{
    QVariantList texts;
    texts.reserve(qsizetype(list.size()));
    for (const auto& member : list)
        texts.append(member ? member->description() : QStringLiteral("(null)"));
    return TRDescribeTexts(texts);
}
