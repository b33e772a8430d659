/*
 * Walks a name class and collects the names it allows one by one. A single flag, m_negative, tells
 * whether the walk is inside an any-name's exception, and each visit adds to the shared m_names.
 */
#include "Converter/XSD/TRNameClassSplitter.h"

#include "Converter/Base/TRSourceObject.h"
#include "Converter/Pattern/TRNameClasses.h"

#include <algorithm>

std::vector<std::shared_ptr<TRNameNameClass>> TRNameClassSplitter::splitNameClass(TRNameClass& nameClass)
{
    TRNameClassSplitter splitter;
    nameClass.accept(splitter);
    // The list is a member of a local object, so without std::move it would be copied.
    return std::move(splitter.m_names);
}

TRVoidValue TRNameClassSplitter::visitName(TRNameNameClass& nameClass)
{
    if (!m_negative)
        m_names.push_back(TRShared(nameClass));
    return TRVoidValueSingleton;
}

TRVoidValue TRNameClassSplitter::visitChoice(TRChoiceNameClass& nameClass)
{
    nameClass.childrenAccept(*this);
    return TRVoidValueSingleton;
}

TRVoidValue TRNameClassSplitter::visitAnyName(TRAnyNameNameClass& nameClass)
{
    // An any-name nested in an exception adds nothing, so the flag is only ever set from false and
    // can be reset to false.
    if (!m_negative && nameClass.except()) {
        m_negative = true;
        nameClass.except()->accept(*this);
        m_negative = false;
    }
    return TRVoidValueSingleton;
}

TRVoidValue TRNameClassSplitter::visitNamespaceName(TRNamespaceNameNameClass& nameClass)
{
    // Outside an any-name's exception, names excepted here are simply forbidden.
    if (!m_negative || !nameClass.except())
        return TRVoidValueSingleton;
    // Names found earlier lie before this index and must escape the filter below.
    const std::size_t before = m_names.size();
    m_negative = false;
    nameClass.except()->accept(*this);
    m_negative = true;
    const auto otherNamespace = [&](const std::shared_ptr<TRNameNameClass>& name) {
        return name->namespaceURI() != nameClass.ns();
    };
    // For any-name except (namespace a except a:x, b:y), a:x is kept and b:y dropped, since
    // namespace a never excluded b:y.
    m_names.erase(std::remove_if(m_names.begin() + std::ptrdiff_t(before), m_names.end(), otherNamespace),
                  m_names.end());
    return TRVoidValueSingleton;
}
