// An edit inside a tag (the fragment is the tag from "<" to ">"), or one whose fragment
// runs from an unclosed "<" to the end of the text.
#pragma once

#include "QVXML/Model/QVXMLNodeRef.h"
#include "app/Edit/QVEdit.h"

class QVEditGeneric : public QVEdit {
public:
    using QVEdit::QVEdit;
    const char* className() const override { return "QVEditGeneric"; }

    // The element whose opening tag, else whose closing tag, holds `location`; none else.
    QVXMLRef<QVXMLElement> correctedNodeForElementTagAtLocation(quint64 location) const;
    QVXMLRef<QVXMLElement> correctedNodeForElementOpeningTagAtLocation(quint64 location) const;
    QVXMLRef<QVXMLElement> correctedNodeForElementClosingTagAtLocation(quint64 location) const;

protected:
    // The fragment inside "<dummy xml:space='preserve|default'>" … "</dummy>". The wrapper
    // also declares the namespaces in scope at the existing node, so that prefixed names in
    // the fragment mean what they mean in the document.
    QString parsableDocument(bool preservesSpaces) override;
    // Undo and redo put characters back inside a tag with the attributes they had: they are
    // tagged again with the element whose tag holds them.
    void fixExistingAttributesPriorToProcessing() override;
    // "<dummy xml:space='…'" and the namespace declarations in scope, closed by ">".
    QString dummyOpeningTagForSpaces(bool preservesSpaces) const;
};
