// An edit of a closing tag, or a newly typed or pasted closing tag.
#pragma once

#include "app/Edit/QVEditGeneric.h"

class QVEditClosingTag : public QVEditGeneric {
public:
    // The existing node is the element the tag closes.
    QVEditClosingTag(platform::Range fragmentRange, QVEditSource* source, QVEditDelegate* delegate);
    const char* className() const override { return "QVEditClosingTag"; }
    // Where the opening tag put before the typed closing tag stands in the parsed text.
    platform::Range autoInsertedOpeningTagRange() const { return m_autoInsertedOpeningTagRange; }

protected:
    // The closing tag is parsed after a copy of the element's opening tag (attributes kept)
    // carrying the closing tag's name; an empty name is not parsed.
    QString parsableDocument(bool preservesSpaces) override;
    QVXMLNodePtr existingNodeAtLocation(quint64 location) override;
    bool fragmentIsNode(const QVXMLNodePtr& node) override;
    platform::Range spanOfNode(const QVXMLNodePtr& node) override;
    void shiftNodeRanges(const QVXMLNodePtr& M) override;
    // Also removes the inserted opening tag from the text.
    bool deleteDummyTags(platform::AttributedString& F) override;

private:
    platform::Range m_autoInsertedOpeningTagRange{platform::NotFound, 0};
};
