// The node an event parser reports with each structure event (XMLEventParser).
#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace platform {

struct XMLEventNode {
    // Type codes, numbered as the callers know them.
    enum Type : qint64 {
        Document = 1,
        Element = 2,
        Attribute = 3,  // not reported: attributes come with their element
        ProcessingInstruction = 4,
        Comment = 5,
        Text = 6,
        CDATASection = 7,
        DocumentFragment = 8,  // not reported
        Entity = 9,            // an entity declaration
        EntityReference = 10,
        DocumentType = 11,
        Whitespace = 12,  // white space that is not content: between markup outside the root
                          // element and the declarations, or a white-space-only run of text
        Notation = 13,
        ElementTypeDeclaration = 14,
        AttributeListDeclaration = 15,
    };

    Type type = Document;
    // Element: its name; processing instruction: the target; text, white space, comment and
    // CDATA section: the characters (references resolved); entity reference, entity and
    // notation: the name; document type: the root element's name; element type and
    // attribute list declaration: the element's name. Empty for the document.
    QString string;
    // Element: the attributes as written, in order (namespace declarations among them),
    // values with character and predefined references resolved.
    QList<QPair<QString, QString>> attributes;
    // Processing instruction: its data.
    QString data;
    // Document type, entity and notation: the identifiers as written (null when absent).
    QString systemID;
    QString publicID;
};

}  // namespace platform
