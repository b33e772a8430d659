// Element and attribute completions from a compiled W3C XML Schema: what may stand as a child of
// an element at one place, with each element's declaration (schema document URL and XPath) and
// its attributes (types, enumerations); and the attribute names of a global element or type.
// Stock libxml2 has no such query; this layer answers it from libxml2's own compiled schema
// (SchemaCompletionWalk gives the rules), so that completions agree with validation.
//
// Availability: the layer reads two private structures of libxml2 2.9.14. It refuses to build
// against another version, and at run time it answers nothing (-1 / 0) unless the loaded
// library is 2.9.14 and a self-test on a small schema succeeded (isAvailable(); the first call
// runs it, and start-up runs it through Library::initialize()). When the test fails, one line
// goes to the log and schema completions stay off for the process: no crash, no wrong list.
//
// Threads: any thread; a compiled schema may be queried by several threads at once (read
// only), the tree only by one. The caller keeps the schema and the tree alive for the call.
#pragma once

#include "platform/libxml/SchemaElementCompletion.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <optional>

namespace platform::libxml {

class SchemaCompletions {
public:
    // True when schema completions work in this process (version and self-test, once).
    static bool isAvailable();
    // Why they are off (empty when they are on); runs the self-test when it has not run.
    static QString unavailabilityReason();

    // The completion query. `parent`: the element whose child would stand at the place, or the
    // document node (every global element that is not abstract). `next`: a child of `parent` or
    // null (the end of its content).
    //   flag 0: the place before `next`, for inserting a new element; each record lists the
    //           attributes a new element needs (the required ones);
    //   flag 1: the place `next` itself stands at (the element's own declaration and what could
    //           replace it); each record lists every attribute the declaration allows.
    // Writes at most `capacity` new records into `completions` (release each with
    // freeElementCompletion) and answers how many entries there are: an answer at or above
    // `capacity` means the list was cut. -1 when the layer is off or an argument is missing.
    static int elementCompletions(xmlSchemaPtr schema, xmlNodePtr parent, xmlNodePtr next, int flag,
                                  SchemaElementCompletion** completions, int capacity);
    static void freeElementCompletion(SchemaElementCompletion* completion);

    // The attributes of the global element declaration `name` in `namespaceURI` (null: none),
    // or of the global type definition of that name: every one (`includeOptional` non-zero) or
    // the required ones, as "local" or "local|namespace", each allocated for the caller, who
    // frees it with xmlFree. At most `capacity` are written; `*count` is set to how many.
    // Non-zero when the declaration (type) was found, 0 otherwise (also when the layer is off).
    static int attributesForElement(xmlSchemaPtr schema, const xmlChar* name, const xmlChar* namespaceURI,
                                    int includeOptional, xmlChar** names, int* count, int capacity);
    static int attributesForType(xmlSchemaPtr schema, const xmlChar* name, const xmlChar* namespaceURI,
                                 int includeOptional, xmlChar** names, int* count, int capacity);

    // One of the two queries above with its names as texts (each freed here): null when the
    // declaration (type) was not found. `namespaceURI` null: none. `filled` (may be null) is
    // set when `capacity` names came back, so the list may have been cut.
    using AttributeNamesQuery = int (*)(xmlSchemaPtr, const xmlChar*, const xmlChar*, int, xmlChar**, int*, int);
    static std::optional<QStringList> attributeNames(AttributeNamesQuery query, xmlSchemaPtr schema,
                                                     const QByteArray& name, const QByteArray* namespaceURI,
                                                     bool includeOptional, int capacity, bool* filled);

    // The decision behind isAvailable(): empty when the loaded libxml2 is the version whose
    // layouts the walk mirrors and `selfTest` answers empty; otherwise why not, logged once
    // here as an error line. Runs `selfTest` only for the right version.
    static QString availabilityProblem(int loadedVersion, QString (*selfTest)());

    // The query without the availability check, for the self-test.
    static int elementCompletionsUnchecked(xmlSchemaPtr schema, xmlNodePtr parent, xmlNodePtr next, int flag,
                                           SchemaElementCompletion** completions, int capacity);
};

}  // namespace platform::libxml
