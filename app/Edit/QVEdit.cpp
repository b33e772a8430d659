/*
 * Makes an edit by copying the storage's edited range and change in length and looking up the live
 * node there, so it has to run while the storage still reports that change.
 */
#include "app/Edit/QVEdit.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "QVXML/Markup/QVAttributedStringExtensions.h"
#include "QVXML/Model/QVXMLNode.h"
#include "app/Edit/QVEditSource.h"
#include "app/Editor/QVTextView.h"

using platform::NotFound;
using platform::Range;

namespace {

// A location or length this close to NotFound came from a negative number.
constexpr quint64 OverflowThreshold = NotFound - 100000000;

}  // namespace

QVEdit::QVEdit(Range fragmentRange, QVEditSource* source, QVEditDelegate* delegate)
    : m_editSource(source),
      m_text(source ? source->textView() : nullptr),
      m_textStorage(m_text ? &m_text->textStorage() : nullptr),
      m_XML(source ? source->XML() : nullptr),
      m_delegate(delegate),
      m_fragmentRange(fragmentRange)
{
    // NotFound itself is exempt because an edit without a fragment carries it; a location worked
    // out as 3 - 5 and stored unsigned is caught.
    if (fragmentRange.location != NotFound && fragmentRange.location >= OverflowThreshold)
        QVReportInternalError("fragmentRange.location appears to have overflowed!!");
    if (fragmentRange.length >= OverflowThreshold)
        QVReportInternalError("fragmentRange.length appears to have overflowed!!");
    // Without a storage the edited range stays {NotFound, 0}, the change in length 0 and both
    // existing nodes null.
    if (!m_textStorage)
        return;
    m_editedRange = m_textStorage->editedRange();
    m_changeInLength = m_textStorage->changeInLength();
    m_existingNode = QVAttributedStringExtensions::nodeAt(*m_textStorage, m_editedRange.location);
    if (m_existingNode
        && (m_existingNode->kind() == QVXMLNodeKind::Attribute || m_existingNode->kind() == QVXMLNodeKind::Namespace))
        m_existingNode = m_existingNode->parent();
    m_initialExistingNode = m_existingNode;
}

QVEdit::~QVEdit() = default;
