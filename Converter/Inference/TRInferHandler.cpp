#include "Converter/Inference/TRInferHandler.h"

#include "Converter/Base/TRConstants.h"
#include "Converter/Inference/TRParticles.h"
#include "Converter/Reader/TRUTF8FileScanner.h"
#include "QVServices/QVSEncodingUtils.h"
#include "QVServices/QVSLog.h"
#include "QVServices/QVSURLCache.h"

#include <cstring>
#include <optional>

namespace {

// The bytes libxml2 can take as they are: the document up to its first NUL, without a UTF-8
// byte-order mark, when that is valid UTF-8 and its declaration (if any) names UTF-8. None
// for UTF-16 or UTF-32 text, another declared encoding or invalid bytes: those are
// decoded first, so that the parser sees what the decoded text would have given it.
std::optional<QByteArrayView> directUTF8(const QByteArray& data)
{
    QByteArrayView bytes(data);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    const qsizetype nul = bytes.indexOf('\0');
    // A NUL among the first four bytes is the mark of UTF-16 or UTF-32 text.
    if (nul >= 0 && nul < 4)
        return std::nullopt;
    if (nul >= 0)
        bytes = bytes.first(nul);
    if (!bytes.isValidUtf8())
        return std::nullopt;
    if (!TRUTF8FileScanner::declaresUTF8(bytes))
        return std::nullopt;
    return bytes;
}

}  // namespace

TRInferHandler::TRInferHandler()
    : m_datatypes(TRDatatypeRepertoire::datatypeRepertoire()), m_schema(std::make_shared<TRSchema>())
{
    m_internedStrings.reserve(50);
}

TRInferHandler::~TRInferHandler() = default;

void TRInferHandler::processContentsOfURL(const platform::URL& url)
{
    platform::StringEncoding encoding = platform::UTF8StringEncoding;
    platform::Error error;
    const QString text =
        QVSURLCache::sharedURLCache()->contentsOfURLEncodingUseCatalogBlockError(url, &encoding, true, true, &error);
    if (text.isNull()) {
        QVLog(QVLogLevelInformation, "unable to load contents of URL %@: %@", url, error);
        return;
    }
    processXMLString(text);
}

void TRInferHandler::processXMLString(const QString& text)
{
    parseText(text);
    finishDocument();
}

void TRInferHandler::processXMLData(const QByteArray& data)
{
    if (const std::optional<QByteArrayView> utf8 = directUTF8(data)) {
        parseData(*utf8);
        finishDocument();
        return;
    }
    platform::StringEncoding encoding = platform::UTF8StringEncoding;
    platform::Error error;
    const QString text = QVSEncodingUtils::stringFromDataEncodingError(data, &encoding, &error);
    if (text.isNull()) {
        QVLog(QVLogLevelInformation, "unable to decode XML data: %@", error);
        return;
    }
    processXMLString(text);
}

void TRInferHandler::processXMLFile(const QString& path)
{
    TRUTF8FileScanner scanner(path);
    if (!scanner.scan()) {
        QVLog(QVLogLevelInformation, "unable to read file %@: %@", path, scanner.errorString());
        return;
    }
    if (!scanner.isDirectUTF8()) {
        processXMLData(scanner.readAll());
        return;
    }
    bool read = true;
    parseUTF8([&](const auto& push) { read = scanner.forEachChunk(push); });
    if (!read)
        QVLog(QVLogLevelInformation, "unable to read file %@: %@", path, scanner.errorString());
    finishDocument();
}

void TRInferHandler::finishDocument()
{
    closeOpenElements();
    if (m_pendingException) {
        std::exception_ptr pending = std::exchange(m_pendingException, nullptr);
        std::rethrow_exception(pending);
    }
}

void TRInferHandler::closeOpenElements()
{
    while (!m_openElements.empty()) {
        TRElementDeclarationInferrer* open = m_openElements.back();
        if (open->wantValue())
            open->addValue(m_textBuffer);
        else
            open->endSequence();
        open->endOccurrence();
        m_textBuffer.resize(0);
        m_openElements.pop_back();
    }
    m_textBuffer.clear();
}

TRName TRInferHandler::nameWithNamespaceURILocalName(const QString& namespaceURI, const QString& localName)
{
    const QString uri = internedStringForString(namespaceURI.isNull() ? QStringLiteral("") : namespaceURI);
    if (!uri.isEmpty())
        m_usedNamespaceURIs.insert(uri);
    return TRName(uri, internedStringForString(localName));
}

QString TRInferHandler::internedStringForString(const QString& string)
{
    if (string.isNull())
        return QString();
    const auto found = m_internedStrings.constFind(string);
    if (found != m_internedStrings.constEnd())
        return found.value();
    m_internedStrings.insert(string, string);
    return string;
}

std::size_t TRInferHandler::AddressPairHash::operator()(const std::pair<const void*, const void*>& key) const noexcept
{
    const auto first = reinterpret_cast<std::uintptr_t>(key.first);
    const auto second = reinterpret_cast<std::uintptr_t>(key.second);
    return std::hash<std::uintptr_t>()(first * 31 + (second >> 3));
}

TRInferHandler::NameEntry& TRInferHandler::entryForName(const unsigned char* namespaceURI,
                                                        const unsigned char* localName)
{
    const char* uriBytes = namespaceURI ? reinterpret_cast<const char*>(namespaceURI) : "";
    const char* localBytes =
        reinterpret_cast<const char*>(localName ? localName : reinterpret_cast<const unsigned char*>(""));
    const std::pair<const void*, const void*> address{namespaceURI, localName};
    const auto cached = m_entryByAddress.find(address);
    // The parser's names come from its dictionary, so an address stands for one string during
    // a document; the bytes are compared all the same, as the address is only a hint.
    if (cached != m_entryByAddress.end() && std::strcmp(cached->second->localName.constData(), localBytes) == 0
        && std::strcmp(cached->second->namespaceURI.constData(), uriBytes) == 0)
        return *cached->second;

    const QString uri = internedStringForString(QString::fromUtf8(uriBytes));
    const QString local = internedStringForString(QString::fromUtf8(localBytes));
    const bool inXSINamespace = uri == TRXSINamespaceURI;
    // Names in the instance namespace are never made (their namespace does not count as used).
    const TRName name = inXSINamespace ? TRName(uri, local) : nameWithNamespaceURILocalName(uri, local);
    NameEntry*& entry = m_entryByName[name];
    if (!entry) {
        auto made = std::make_unique<NameEntry>();
        made->name = name;
        made->namespaceURI = QByteArray(uriBytes);
        made->localName = QByteArray(localBytes);
        made->inXSINamespace = inXSINamespace;
        entry = m_entries.emplace_back(std::move(made)).get();
    }
    m_entryByAddress.insert_or_assign(address, entry);
    return *entry;
}

TRParticlePtr TRInferHandler::start() const
{
    TRParticlePtr particle;
    for (const TRName& name : m_startSet) {
        TRParticlePtr element = TRElementParticle::elementParticleWithName(name);
        particle = particle ? TRChoiceParticle::choiceParticleWithParticle1Particle2(particle, element) : element;
    }
    return particle;
}

std::shared_ptr<TRSchema> TRInferHandler::inferSchema()
{
    for (const auto& [name, inferrer] : m_inferrerMap)
        m_schema->elementDeclarations().insertOrAssign(name, inferrer->infer());
    m_schema->setStart(start());
    // A declared namespace that no element or attribute name uses is left out (also the XML
    // namespace's "xml" when nothing is in it).
    TRPrefixMap pruned;
    for (const auto& [uri, prefix] : m_schema->prefixMap()) {
        if (m_usedNamespaceURIs.contains(uri))
            pruned.insertOrAssign(uri, prefix);
    }
    m_schema->prefixMap() = std::move(pruned);
    return m_schema;
}
