// A namespace-aware push parse of UTF-8 bytes that hands element and character events to a
// receiver, for readers that want neither positions nor a tree (the schema converter's
// instance reader). The events are libxml2's SAX2 element events as they come.
//
// What is read: the bytes as UTF-8 whatever the declaration names; entities declared in the
// internal subset are kept (in a document libxml2 makes for the parse, freed with it) so
// their references expand as the document means them, also in attribute values and
// namespace declarations. Nothing outside the text is ever read: an external parameter
// entity is declared empty (the declarations after its reference are still parsed; the
// general entities it would declare are left out), and no external DTD or entity is loaded.
// CDATA sections come as characters.
//
// Problems of the document are nobody's here: a malformed text gives the events before its
// first fatal error, then stops.
//
// Exceptions: none crosses libxml2. A receiver's exception stops the parse (no further event)
// and is kept: push() answers false from then on, and exception() hands it to the caller.
//
// Threads: one thread at a time.
#pragma once

#include <exception>

namespace platform::libxml {

class NamespacePushParser {
public:
    // The events, with libxml2's arguments: names and URIs UTF-8 and NUL-terminated (a URI is
    // null without a namespace); `namespaces` holds `namespaceCount` (prefix, URI) pairs,
    // `attributes` `attributeCount` groups of five (local name, prefix, URI, value start,
    // value end). The pointers are valid during the call only, except that libxml2 gives
    // one name the same address for the whole parse.
    class Receiver {
    public:
        virtual ~Receiver() = default;
        virtual void startElement(const unsigned char* localName, const unsigned char* URI, int namespaceCount,
                                  const unsigned char** namespaces, int attributeCount,
                                  const unsigned char** attributes) = 0;
        virtual void endElement(const unsigned char* URI) = 0;
        // `length` bytes of character data (or of a CDATA section), not NUL-terminated.
        virtual void characters(const unsigned char* bytes, int length) = 0;
    };

    // Throws std::bad_alloc when libxml2 cannot make the context. `receiver` must outlive it.
    explicit NamespacePushParser(Receiver& receiver);
    ~NamespacePushParser();
    NamespacePushParser(const NamespacePushParser&) = delete;
    NamespacePushParser& operator=(const NamespacePushParser&) = delete;

    // Feeds the next `length` bytes; false once the parse has stopped (a fatal error, an
    // exception, the end), when there is no point in feeding more.
    bool push(const char* bytes, int length);
    // Ends the input, unless the parse has stopped already.
    void finish();
    bool stopped() const;
    // The first exception the receiver threw, or null.
    std::exception_ptr exception() const { return m_exception; }

private:
    class Events;

    Receiver& m_receiver;
    void* m_context = nullptr;  // libxml2's parser context, owned
    std::exception_ptr m_exception;
};

}  // namespace platform::libxml
