/*
 * Keeps the node left open at the end of a text in a shared value object on the text's first
 * character, reusing that object when it exists and attaching a new one otherwise.
 */
#include "QVXML/Markup/QVMutableAttributedStringExtensions.h"

#include "QVXML/Markup/QVMarkedUpTextAccess.h"

template <class Text>
void QVMutableAttributedStringExtensions::setInnermostIncompleteNode(Text& text, const QVXMLRef<QVXMLNode>& node)
{
    // The value sits on the first character, so an empty text has nothing to carry it.
    if (text.isEmpty())
        return;
    if (const std::shared_ptr<QVXMLStringAttribute> value = QVMarkedUpTextAccess::innermostValue(text)) {
        value->setNode(node);
        return;
    }
    // No link: the value keeps its node alive.
    QVMarkedUpTextAccess::addInnermostValue(
        text, QVXMLStringAttribute::stringAttributeWithNodeLink(node, QVXMLStringAttributeLink()));
}

// The template body is visible only here, so each text type needs its own instantiation; another
// type would compile but fail to link.
template void QVMutableAttributedStringExtensions::setInnermostIncompleteNode(platform::AttributedString&,
                                                                              const QVXMLRef<QVXMLNode>&);
template void QVMutableAttributedStringExtensions::setInnermostIncompleteNode(QVMarkedUpText&,
                                                                              const QVXMLRef<QVXMLNode>&);
template void QVMutableAttributedStringExtensions::setInnermostIncompleteNode(platform::TextStorage&,
                                                                              const QVXMLRef<QVXMLNode>&);
