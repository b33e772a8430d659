/*
 * Answers completion queries on a compiled schema, behind a gate that is decided once per process.
 * An element query builds its own components and walk, asks the walk for candidates and turns as
 * many as fit into records the caller must free. An attribute query finds a global declaration or
 * type, then copies the keys of its attributes into the caller's array. attributeNames() runs such
 * a query through a function pointer and takes over the freeing. Nothing but the gate's verdict is
 * kept between calls.
 */
#include "platform/libxml/SchemaCompletions.h"

#include "platform/SystemLog.h"
#include "platform/libxml/Library.h"
#include "platform/libxml/SchemaCompletionSelfTest.h"
#include "platform/libxml/SchemaPrivateLayouts.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform::libxml {

namespace {

// Once availability() has filled it, `reason` is empty exactly when `available` is true.
struct Availability {
    bool available = false;
    QString reason;
};

// The first caller runs the test while others wait in call_once; afterwards the state is only
// read, so it needs no lock.
const Availability& availability()
{
    static Availability state;
    static std::once_flag once;
    std::call_once(once, [] {
        // The self-test must not reach isAvailable(): that would enter call_once again on the same
        // flag from inside its own callback and never return.
        state.reason = SchemaCompletions::availabilityProblem(Library::runtimeVersion(), SchemaCompletionSelfTest::run);
        state.available = state.reason.isEmpty();
    });
    return state;
}

// A local name cannot contain '|', so the first one ends the name: `id` in `urn:a` becomes
// `id|urn:a`.
QByteArray attributeKey(const SchemaAttributeDescription& attribute)
{
    QByteArray key(reinterpret_cast<const char*>(attribute.name));
    if (attribute.namespaceURI)
        key += '|' + QByteArray(reinterpret_cast<const char*>(attribute.namespaceURI));
    return key;
}

// Answers 1 even when nothing is written, because "found, but without attributes" must differ from
// the 0 its callers return for an unknown name.
int writeAttributeNames(xmlSchemaTypePtr type, int includeOptional, xmlChar** names, int* count, int capacity)
{
    int written = 0;
    for (const SchemaAttributeDescription& attribute : SchemaAttributeUses::ofType(type, includeOptional != 0)) {
        if (written >= capacity)
            break;
        // The key is a temporary that dies with this statement, so the caller gets a copy, made
        // with libxml2's allocator to match xmlFree.
        names[written++] = xmlStrdup(reinterpret_cast<const xmlChar*>(attributeKey(attribute).constData()));
    }
    *count = written;
    return 1;
}

// Clears the count before any check, so a refused call still leaves 0 there. Availability is
// tested last: a call with bad arguments does not start the self-test.
bool attributeArgumentsUsable(xmlSchemaPtr schema, const xmlChar* name, xmlChar** names, int* count, int capacity)
{
    if (count)
        *count = 0;
    return schema && name && names && count && capacity >= 0 && SchemaCompletions::isAvailable();
}

}  // namespace

QString SchemaCompletions::availabilityProblem(int loadedVersion, QString (*selfTest)())
{
    QString problem;
    // The version comes first because a test that reads through mirrored layouts means nothing on
    // a library with other layouts.
    if (loadedVersion != mirrored::LayoutVersion) {
        problem = QStringLiteral("libxml2 %1 is loaded, the schema completion walk reads the layouts of %2")
                      .arg(loadedVersion)
                      .arg(mirrored::LayoutVersion);
    } else {
        problem = selfTest();
    }
    if (!problem.isEmpty())
        diagnostic(SystemLog::Error, QStringLiteral("schema completions are switched off: %1").arg(problem));
    return problem;
}

bool SchemaCompletions::isAvailable()
{
    return availability().available;
}

QString SchemaCompletions::unavailabilityReason()
{
    return availability().reason;
}

// The answer counts all candidates, not the records written: 5 candidates with capacity 3 give
// three records and the answer 5.
int SchemaCompletions::elementCompletionsUnchecked(xmlSchemaPtr schema, xmlNodePtr parent, xmlNodePtr next, int flag,
                                                   SchemaElementCompletion** completions, int capacity)
{
    if (!schema || !parent || !completions || capacity < 0)
        return -1;
    // Declared before the walk, which keeps a reference to it, and so destroyed after it.
    const SchemaComponents components(schema);
    const SchemaCompletionWalk walk(components);
    const auto place = flag == 1 ? SchemaCompletionWalk::Place::AtNext : SchemaCompletionWalk::Place::BeforeNext;
    const std::vector<SchemaCandidate> candidates = walk.candidates(parent, next, place);
    // The cast relies on the check above: a negative capacity would turn into a huge size.
    const size_t written = std::min(candidates.size(), size_t(capacity));
    for (size_t i = 0; i < written; ++i)
        completions[i] = SchemaElementCompletion::fromCandidate(candidates[i], flag == 1);
    return int(std::min(candidates.size(), size_t(INT32_MAX)));
}

int SchemaCompletions::elementCompletions(xmlSchemaPtr schema, xmlNodePtr parent, xmlNodePtr next, int flag,
                                          SchemaElementCompletion** completions, int capacity)
{
    // -1 keeps "switched off" apart from 0, which means that nothing may stand at the place.
    if (!isAvailable())
        return -1;
    return elementCompletionsUnchecked(schema, parent, next, flag, completions, capacity);
}

void SchemaCompletions::freeElementCompletion(SchemaElementCompletion* completion)
{
    SchemaElementCompletion::free(completion);
}

std::optional<QStringList> SchemaCompletions::attributeNames(AttributeNamesQuery query, xmlSchemaPtr schema,
                                                             const QByteArray& name, const QByteArray* namespaceURI,
                                                             bool includeOptional, int capacity, bool* filled)
{
    // A negative capacity gives an empty buffer here but is passed on unchanged, so that the query
    // itself refuses it.
    std::vector<xmlChar*> names(size_t(std::max(capacity, 0)), nullptr);
    int count = 0;
    const int found =
        query(schema, BAD_CAST name.constData(), namespaceURI ? BAD_CAST namespaceURI->constData() : nullptr,
              includeOptional ? 1 : 0, names.data(), &count, capacity);
    if (filled)
        *filled = count == capacity;
    QStringList result;
    // The second bound keeps the loop inside the buffer even if a query reports more names than it
    // was given room for.
    for (int i = 0; i < count && i < capacity; ++i) {
        result.append(QString::fromUtf8(reinterpret_cast<const char*>(names[size_t(i)])));
        xmlFree(names[size_t(i)]);
    }
    // An empty list means found without attributes; null means not found.
    return found ? std::optional(result) : std::nullopt;
}

int SchemaCompletions::attributesForElement(xmlSchemaPtr schema, const xmlChar* name, const xmlChar* namespaceURI,
                                            int includeOptional, xmlChar** names, int* count, int capacity)
{
    if (!attributeArgumentsUsable(schema, name, names, count, capacity))
        return 0;
    // The temporary may go at once, since the declaration found belongs to the schema. Abstract
    // declarations are found here too.
    const xmlSchemaElementPtr declaration = SchemaComponents(schema).globalElement(name, namespaceURI);
    if (!declaration)
        return 0;
    // In a compiled schema `subtypes` of an element declaration is its resolved type.
    return writeAttributeNames(declaration->subtypes, includeOptional, names, count, capacity);
}

int SchemaCompletions::attributesForType(xmlSchemaPtr schema, const xmlChar* name, const xmlChar* namespaceURI,
                                         int includeOptional, xmlChar** names, int* count, int capacity)
{
    if (!attributeArgumentsUsable(schema, name, names, count, capacity))
        return 0;
    // Built-in types of the XML Schema namespace are found as well, even though the schema does
    // not define them.
    const xmlSchemaTypePtr type = SchemaComponents(schema).globalType(name, namespaceURI);
    if (!type)
        return 0;
    return writeAttributeNames(type, includeOptional, names, count, capacity);
}

}  // namespace platform::libxml
