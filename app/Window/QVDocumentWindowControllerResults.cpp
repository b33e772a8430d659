// QVDocumentWindowController: installing a markup result, the selected node (held through the
// liveness links of its document, so a replaced tree is never read), the outline's automatic
// expansion as the selection moves, and the error record with its status button.
#include "app/Editor/QVTextView.h"
#include "app/Window/QVDocumentWindow.h"
#include "app/Window/QVDocumentWindowController.h"
#include "app/Window/QVGutterView.h"
#include "app/Window/QVMessagesTableModel.h"
#include "app/Window/QVNodeXPathCache.h"
#include "app/Window/QVOutlineView.h"
#include "app/Window/QVPathControl.h"
#include "app/Window/QVTableView.h"
#include "app/Window/QVTextFieldCell.h"
#include "app/Window/QVXMLNodeDataSource.h"

#include "QVServices/QVSURLCache.h"
#include "QVXML/QVXMLConstants.h"
#include "QVXML/Markup/QVDocumentCloser.h"
#include "QVXML/Markup/QVXML.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLError.h"
#include "QVXML/Model/QVXMLNode.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLayout>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

namespace {

// The status button's source.
enum { ParseSource = 1, ValidationSource = 2 };

// Asks the link for its node instead of keeping a pointer. No link matches a null node and nothing
// else. A link whose node() gives null also matches null, so callers that must tell the two cases
// apart test the link itself too.
bool linkHolds(const std::shared_ptr<QVXMLStringAttribute>& link, const QVXMLRef<QVXMLNode>& node)
{
    return link ? link->node() == node : node == nullptr;
}

// A null node gives an empty link, so clearing a selection drops the old link object as well.
std::shared_ptr<QVXMLStringAttribute> linkFor(const QVXMLRef<QVXMLNode>& node)
{
    return node ? QVXMLStringAttribute::stringAttributeWithNodeLink(node, node->attributeLink()) : nullptr;
}

// The download entry may hold a URL or something else. Anything else goes through toString(), so a
// plain string is parsed as a URL here.
platform::URL downloadURLOf(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<platform::URL>())
        return value.value<platform::URL>();
    return platform::URL::URLWithString(value.toString());
}

}  // namespace

// --- Set-up of the result views ---------------------------------------------------------------

void QVDocumentWindowController::buildResultViews()
{
    // The data source and m_XMLDocument start on the same empty document, so the equality test in
    // setXMLDocument compares with the tree that is really shown.
    m_XMLDocumentDataSource = new QVXMLNodeDataSource(m_emptyDocument, this);
    m_XMLDocument = m_emptyDocument;
    // The model has to be set before selectionModel() is used below: setModel gives the view a new
    // selection model, and a connection made to an earlier one would hear nothing.
    m_outline->setModel(m_XMLDocumentDataSource);
    m_outline->cell()->setDelegate(
        [this](const QRectF& frame, const QRectF& expanded) { cellRequiresExpandedFrame(frame, expanded); });
    connect(m_outline, &QTreeView::expanded, this, [this](const QModelIndex& index) { outlineViewItemDidExpand(index); });
    connect(m_outline, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { outlineViewItemDidCollapse(index); });
    connect(m_outline->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { outlineViewSelectionDidChange(); });

    // The status area: the problems' count and the caret's place, in the messages' header strip.
    auto* strip = m_messagesHeaderStrip->layout();
    m_validationStatus = new QToolButton(m_messagesHeaderStrip);
    m_validationStatus->setObjectName(QStringLiteral("_validationStatus"));
    m_validationStatus->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_validationStatus->setAutoRaise(true);
    m_validationStatus->setIconSize(QSize(14, 14));
    // updateStatusButton shows the button when it gets a source other than 0.
    m_validationStatus->hide();
    connect(m_validationStatus, &QToolButton::clicked, this, [this] { showMessages(); });
    strip->addWidget(m_validationStatus);
    m_cursorLocation = new QComboBox(m_messagesHeaderStrip);
    m_cursorLocation->setObjectName(QStringLiteral("_cursorLocation"));
    m_cursorLocation->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Without a focus policy, using the box leaves the keyboard focus where it was, for example in
    // the text.
    m_cursorLocation->setFocusPolicy(Qt::NoFocus);
    // The items start with empty text. The tool tip goes on the item just added, at count() - 1: 0
    // for "Line:Column", 1 for "Character", 2 for "Range".
    for (const char* tip : {"Line:Column", "Character", "Range"}) {
        m_cursorLocation->addItem(QString());
        m_cursorLocation->setItemData(m_cursorLocation->count() - 1, QString::fromLatin1(tip), Qt::ToolTipRole);
    }
    // activated is sent when the user picks an item, not when code sets the current index, so
    // filling the box does not call the handler.
    connect(m_cursorLocation, &QComboBox::activated, this, [this] { qvLineColumnCharacterSelectionChanged(); });
    strip->addWidget(m_cursorLocation);

    connect(m_xpathControl, &QVPathControl::cellClicked, this,
            [this](qsizetype, const QString& xpath) { qvXPathControlClicked(xpath); });
    connect(m_lineNumbers, &QVGutterView::gutterTextChanged, this, [this] {
        if (m_text)
            m_text->updateLineAndColumn();
    });
    connect(m_text, &QPlainTextEdit::selectionChanged, this, [this] { textViewDidChangeSelection(); });
    connect(m_messagesTable->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // setSelectedErrors selects rows with the counter raised. Those changes end here, so
        // selecting an entry from code does not move the caret.
        if (m_outlineSelectionChange > 0)
            return;
        const QModelIndexList rows = m_messagesTable->selectionModel()->selectedRows();
        if (rows.isEmpty())
            return;
        // This may select the row once more through setSelectedErrors, but with the counter
        // raised, so the handler does not start a second jump.
        setNextError(rows.front().row());
        m_text->gotoLine(quint64(
            m_messagesModel->data(m_messagesModel->index(rows.front().row(), 0), QVMessagesTableModel::LineRole)
                .toULongLong()));
    });
    connect(m_messagesTable, &QTableView::doubleClicked, this, [this] { qvGotoParseError(); });
    // Room for "11111:111" and for "DTD Validation Warning" on one line; the message takes the rest.
    m_messagesTable->setColumnWidth(QVMessagesTableModel::LocationColumn, 90);
    m_messagesTable->setColumnWidth(QVMessagesTableModel::KindColumn, 170);
    // Dragging a header edge sends this signal at every step, so the work is scheduled here, while
    // the scroll and resize connections below update the heights directly.
    connect(m_messagesTable->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this] { scheduleMessagesRowHeights(); });
    connect(m_messagesTable->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { updateMessagesRowHeights(); });
    connect(m_messagesTable, &QVTableView::resized, this, [this] { updateMessagesRowHeights(); });

    const platform::Colour highlight = QVXMLConstants::lineHighlightColour();
    const QColor text = QVXMLConstants::validXMLColour().toQColor();
    QVOutlineView::setSelectionColours(m_outline, highlight, text);
    QVOutlineView::setSelectionColours(m_messagesTable, highlight, text);
}

// --- Markup result ----------------------------------------------------------------------------

void QVDocumentWindowController::setXML(const std::shared_ptr<QVXML>& xml)
{
    // Returning early takes both the same result and a tree in step with it: the same xml whose
    // document has since been exchanged still goes through. No result after no result is also
    // nothing new, as long as some document is set.
    if (xml == m_xml && m_XMLDocument && (!xml || xml->document() == m_XMLDocument))
        return;
    // The old result is held in a local so that it outlives the change of tree and errors. If the
    // same result came in again with another document, replaced equals xml and is still in use,
    // which is why the test at the end compares the two before closing.
    std::shared_ptr<QVXML> replaced = std::exchange(m_xml, xml);
    // No result, or a result without a document, shows a newly made empty document instead of
    // passing null on.
    setXMLDocument(xml && xml->document() ? xml->document() : QVXMLMakeNode<QVXMLDocument>());
    // Without a result the null error clears the parse errors, and chooseErrors then lets any
    // validation errors show.
    setDocumentParseErrors(xml ? xml->documentParseError() : platform::Error());
    // The outline has let go of the old tree: the closing worker frees it (a large one would
    // stall typing, and only the closer undoes the links between a model and its platform tree).
    if (replaced && replaced != xml)
        QVDocumentCloser::closeMarkup(std::move(replaced));
}

void QVDocumentWindowController::setXMLDocument(const QVXMLRef<QVXMLDocument>& document)
{
    if (document == m_XMLDocument)
        return;
    // Raised during the whole exchange, so that handlers testing it can tell these selection
    // changes from the user's. It is a counter and not a flag because raises nest:
    // updateOutlineSelection calls the collapsing method, which raises it again.
    ++m_outlineSelectionChange;
    // The automatically expanded rows belonged to the old tree.
    m_autoExpandedNodeIndexPath.reset();
    m_XMLDocument = document;
    if (m_XMLDocumentDataSource) {
        // The replaced tree's positions (a long list's may be large) are freed off this thread.
        auto replaced = std::make_shared<QVNodeXPathCache>(std::exchange(m_XMLDocumentDataSource->positions(), {}));
        // The old positions were moved out just above, so none of them can be looked up for the
        // new tree. takeNodePositionsAhead gives the positions prepared for this very document, or
        // an empty cache. The old ones go to the closer after the outline has changed over.
        m_XMLDocumentDataSource->setDocumentForOutlineViewOutlineViewTracker(
            document, m_outline, &m_manuallyExpandedNodes, takeNodePositionsAhead(document));
        QVDocumentCloser::closeObject(std::move(replaced));
    }
    --m_outlineSelectionChange;
    emit didChangeValueForKey(QStringLiteral("XMLDocument"));
}

// --- Selected node ----------------------------------------------------------------------------

QVXMLRef<QVXMLNode> QVDocumentWindowController::selectedNode() const
{
    // Null means either that nothing is selected or that the link no longer leads to a node; the
    // caller cannot tell which.
    return m_selectedNodeLink ? m_selectedNodeLink->node() : nullptr;
}

QVXMLRef<QVXMLNode> QVDocumentWindowController::selectedXPathNode() const
{
    // Unlike selectedNode(), this and the documentation node can be an attribute or a namespace:
    // setSelectedNode links the node itself for them and its parent for the outline.
    return m_selectedXPathNodeLink ? m_selectedXPathNodeLink->node() : nullptr;
}

QVXMLRef<QVXMLNode> QVDocumentWindowController::selectedDocumentationNode() const
{
    return m_selectedDocumentationNodeLink ? m_selectedDocumentationNodeLink->node() : nullptr;
}

void QVDocumentWindowController::setSelectedXPathNode(const QVXMLRef<QVXMLNode>& node)
{
    if (!linkHolds(m_selectedXPathNodeLink, node) || (node && !m_selectedXPathNodeLink))
        m_selectedXPathNodeLink = linkFor(node);
    // The XPath is set again even when the node is the same and its link was kept.
    setCurrentXPathForNode(node);
}

void QVDocumentWindowController::setSelectedNode(const QVXMLRef<QVXMLNode>& node)
{
    // The XPath and the documentation come before the early returns below. Going from one
    // attribute of an element to another changes both, but the outline's row stays the same and
    // the method then ends early.
    setSelectedXPathNode(node);
    if (!linkHolds(m_selectedDocumentationNodeLink, node)) {
        m_selectedDocumentationNodeLink = linkFor(node);
        emit didChangeValueForKey(QStringLiteral("documentationForSelectedNode"));
    }
    QVXMLRef<QVXMLNode> outlineNode = node;
    // An attribute or a namespace is shown by its parent's row. If it has no parent, outlineNode
    // is null and the outline's selection is cleared.
    if (node && (node->kind() == QVXMLNodeKind::Attribute || node->kind() == QVXMLNodeKind::Namespace))
        outlineNode = node->parent();
    // The link is tested too, because linkHolds also says yes for no link and no node, which the
    // next test deals with. A link whose node is gone counts as null: asking for null then keeps
    // it, and selectedNode() gives null either way.
    if (m_selectedNodeLink && linkHolds(m_selectedNodeLink, outlineNode))
        return;
    if (!m_selectedNodeLink && !outlineNode)
        return;
    // The link has to be replaced before the next two steps, since updateOutlineSelection reads it
    // through selectedNode(), and so may whoever hears the change.
    m_selectedNodeLink = linkFor(outlineNode);
    updateOutlineSelection();
    emit didChangeValueForKey(QStringLiteral("selectedNode"));
}

void QVDocumentWindowController::refreshSelectedNode()
{
    // Leaves out the equality tests of setSelectedNode, so the row is selected and both keys are
    // sent even for the same node. A selection made while the tree was hidden can be caught up
    // this way.
    updateOutlineSelection();
    emit didChangeValueForKey(QStringLiteral("selectedNode"));
    emit didChangeValueForKey(QStringLiteral("documentationForSelectedNode"));
}

void QVDocumentWindowController::updateOutlineSelection()
{
    // With the tree hidden nothing is selected or expanded. The link is already set by then, so a
    // later call still finds the right row.
    if (!m_outline || !treeIsVisible())
        return;
    ++m_outlineSelectionChange;
    const QVXMLRef<QVXMLNode> node = selectedNode();
    if (!node) {
        // The empty path replaces the selection. The automatically expanded path stays recorded,
        // so its rows can still be collapsed when the next node is selected.
        m_outline->selectIndexPathByExtendingSelectionScrollToVisible({}, false, true);
    } else {
        // The row path from the cached positions: no scan of the siblings.
        QVXMLIndexPath path;
        QVNodeXPathCache& positions = m_XMLDocumentDataSource->positions();
        // Climbs from the node to the document and puts each row in front, so the path reads from
        // the top down: rows 2, 0 and 1 met on the way up give 2, then 0 2, then 1 0 2. The
        // document has no row of its own and ends the climb.
        for (const QVXMLNode* n = node.get(); n && n != m_XMLDocument.get(); n = QVNodeXPathCache::outlineParent(n))
            path.insert(path.begin(), positions.rowOfNode(n));
        // The collapses and the expansions lay the outline's scroll bars out once.
        const QVOutlineView::RowChanges changes(m_outline);
        // The rows opened for the last selection are closed before the new path is opened. Going
        // from 0 3 1 to 0 5 leaves row 0 alone, as both paths share it, and collapses 0 3 1 and 0
        // 3 unless the user keeps them open.
        if (m_autoExpandedNodeIndexPath) {
            collapseOutlineIndexPathWhereItBranchesFrom(*m_autoExpandedNodeIndexPath, path);
            m_autoExpandedNodeIndexPath.reset();
        }
        m_outline->selectIndexPathByExtendingSelectionScrollToVisible(path, false, true);
        m_autoExpandedNodeIndexPath = path;
    }
    // The row-changes guard has ended with the branch above, so what it does on leaving still
    // happens with the counter raised.
    --m_outlineSelectionChange;
}

void QVDocumentWindowController::collapseOutlineIndexPathWhereItBranchesFrom(const QVXMLIndexPath& path,
                                                                             const QVXMLIndexPath& other)
{
    // Used below as the part of the path that must stay open: a row is left alone at a level where
    // keep has the same index.
    const QVXMLIndexPath keep = m_manuallyExpandedNodes.indexPathEligibleForCollapseAlongPath(path);
    if (path.empty() || !m_XMLDocumentDataSource)
        return;
    std::vector<QModelIndex> collected;
    QModelIndex item;
    // Rows are shared only while every index so far is the same in both paths: a row the user
    // kept open does not make the rows below it shared.
    bool common = true;
    for (size_t i = 0; i < path.size(); ++i) {
        // Looks for the row under the item of the level above, so item goes one level deeper per
        // turn. The recorded path may no longer fit the tree; an invalid item then ends the walk,
        // and the rows collected so far are still collapsed.
        item = m_XMLDocumentDataSource->index(int(path[i]), 0, item);
        if (!item.isValid())
            break;
        common = common && i < other.size() && other[i] == path[i];
        // With path 0 3 1, other 0 5 and keep 0 3, row 0 is shared, row 3 is kept for the user,
        // and row 1 below it is collected.
        const bool userExpanded = i < keep.size() && keep[i] == path[i];
        if (!userExpanded && !common)
            collected.push_back(item);
    }
    ++m_outlineSelectionChange;
    // Deepest first, so that no row is collapsed after the one above it has already been closed.
    for (auto it = collected.rbegin(); it != collected.rend(); ++it)
        m_outline->collapse(*it);
    --m_outlineSelectionChange;
}

// --- Errors -----------------------------------------------------------------------------------

void QVDocumentWindowController::setDocumentParseErrors(const platform::Error& errors)
{
    if (errors == m_documentParseErrors)
        return;
    m_documentParseErrors = errors;
    // Must follow the assignment: chooseErrors reads the stored record, not an argument.
    chooseErrors();
}

void QVDocumentWindowController::updateStatusButton(int source, qsizetype count)
{
    if (!m_validationStatus)
        return;
    // Source 0 stands for no errors at all, and the count is then not used.
    if (source == 0) {
        m_validationStatus->hide();
        return;
    }
    const bool parse = source == ParseSource;
    QStyle* style = QApplication::style();
    m_validationStatus->setIcon(style->standardIcon(parse ? QStyle::SP_MessageBoxCritical
                                                          : QStyle::SP_MessageBoxWarning));
    // Keeps in plain text which of the two icons was chosen.
    m_validationStatus->setProperty("statusImage", parse ? "error" : "warning");
    m_validationStatus->setText(QString::number(count));
    m_validationStatus->setToolTip(
        QString::number(count)
        + (parse ? QStringLiteral(" parse errors and warnings") : QStringLiteral(" validation errors and warnings")));
    m_validationStatus->show();
}

void QVDocumentWindowController::chooseErrors()
{
    // A record without an error list counts as 0. The button is still shown for it, because the
    // choice below rests on the record being non-null.
    const auto count = [](const platform::Error& e) {
        return e.userInfo.value(QVValidationErrorKeyErrors).toList().size();
    };
    // Parse errors come first. Validation errors are held back but not dropped, and they appear
    // when chooseErrors runs with no parse errors left.
    if (!m_documentParseErrors.isNull()) {
        setErrors(m_documentParseErrors);
        updateStatusButton(ParseSource, count(m_documentParseErrors));
    } else if (!m_validationErrors.isNull()) {
        setErrors(m_validationErrors);
        updateStatusButton(ValidationSource, count(m_validationErrors));
    } else {
        setErrors(platform::Error());
        updateStatusButton(0, 0);
    }
}

platform::Error QVDocumentWindowController::tidiedErrors(const platform::Error& errors)
{
    // A null record goes back as it is, so no empty list is put into it.
    if (errors.isNull())
        return errors;
    platform::Error tidied = errors;
    QVariantList entries = errors.userInfo.value(QVValidationErrorKeyErrors).toList();
    // The index moves on when an entry stays and stands still when one is removed: if entry 1 of 3
    // goes, the former entry 2 is now at 1, and the size read by the loop is 2.
    for (qsizetype i = 0; i < entries.size();) {
        // Read in place: most entries need nothing, and a copy of each would cost on long lists.
        const QVariant& slot = entries.at(i);
        if (slot.metaType() != QMetaType::fromType<platform::Error>()) {
            ++i;
            continue;
        }
        // The type test above makes this cast valid, as constData() then points to a
        // platform::Error inside the variant.
        const auto& info = static_cast<const platform::Error*>(slot.constData())->userInfo;
        const auto download = info.constFind(QVValidationErrorKeyDownloadURL);
        // A download key with empty text counts as no download.
        const bool hasDownload = download != info.constEnd() && !download->toString().isEmpty();
        if (!hasDownload && !info.value(platform::LocalizedDescriptionKey).toString().isEmpty()
            && !info.value(QVValidationErrorKeyKind).toString().isEmpty()) {
            ++i;
            continue;
        }
        // Copies from here on: slot, info and download refer into entries and must not be used
        // after a write to it or a removal.
        platform::Error entry = slot.value<platform::Error>();
        const QVariant downloadURL = hasDownload ? *download : QVariant();
        if (hasDownload) {
            // There are three outcomes. A failure takes the entry's place, a cached string removes
            // the entry, and neither of them leaves the entry in the list, to be completed below.
            platform::Error failure;
            const QString cached =
                QVSURLCache::sharedURLCache()->cachedObjectForURL(downloadURLOf(downloadURL), &failure);
            if (!failure.isNull()) {
                // The download failed: the entry says why the resource is missing.
                entries[i] = QVariant::fromValue(failure);
                ++i;
                continue;
            }
            // The test is for null, not for empty, so a resource that arrived with no text counts
            // as arrived.
            if (!cached.isNull()) {
                // The resource has arrived; the entry that moves up is examined next.
                entries.removeAt(i);
                continue;
            }
        }
        bool changed = false;
        if (entry.userInfo.value(platform::LocalizedDescriptionKey).toString().isEmpty()) {
            // The platform's fallback text for the error.
            platform::Error bare = entry;
            // The key is taken out of the copy so that the empty text stored under it cannot be
            // what localizedDescription() returns.
            bare.userInfo.remove(platform::LocalizedDescriptionKey);
            entry.userInfo.insert(platform::LocalizedDescriptionKey, bare.localizedDescription());
            changed = true;
        }
        if (entry.userInfo.value(QVValidationErrorKeyKind).toString().isEmpty()) {
            entry.userInfo.insert(QVValidationErrorKeyKind, QStringLiteral("Error"));
            changed = true;
        }
        if (changed)
            entries[i] = QVariant::fromValue(entry);
        ++i;
    }
    // A record that had no list gets an empty one here.
    tidied.userInfo.insert(QVValidationErrorKeyErrors, entries);
    return tidied;
}

void QVDocumentWindowController::setErrors(const platform::Error& errors)
{
    // The same record again changes nothing (records are values: compared by content).
    if (m_errorsShown && errors == *m_errorsShown)
        return;
    m_errorsShown = errors;
    // Both forms are kept. Comparing the next record with the tidied one would make the same
    // record look new whenever tidying had changed it.
    m_errors = tidiedErrors(errors);
    emit didChangeValueForKey(QStringLiteral("messagesHeader"));
    emit didChangeValueForKey(QStringLiteral("errors"));
    updateMessagesHeader();
    layoutMessagesTable();
    // Counted after tidying, which may have shortened the list. With entry 4 selected and 3 left
    // the selection is cleared; with entry 1 selected it is selected again. That goes through
    // setSelectedError, since setNextError ignores an unchanged index.
    const qsizetype count = m_errors.isNull() ? 0 : m_errors.userInfo.value(QVValidationErrorKeyErrors).toList().size();
    if (m_errors.isNull() || m_nextError >= count)
        setNextError(-1);
    else if (m_nextError >= 0)
        setSelectedError(m_nextError);  // the table's rows were reloaded: select the entry again
}

void QVDocumentWindowController::setError(const platform::Error& error)
{
    setErrors(QVXMLError::XMLErrorWithError(error));
}

void QVDocumentWindowController::setNextError(qint64 index)
{
    if (index != m_nextError)
        setSelectedError(index);
}

std::vector<qint64> QVDocumentWindowController::selectedErrors() const
{
    return m_nextError < 0 ? std::vector<qint64>{} : std::vector<qint64>{m_nextError};
}

void QVDocumentWindowController::setSelectedErrors(const std::vector<qint64>& indexes)
{
    // At most one entry is selected: the first index is taken, further ones are ignored, and an
    // empty list is stored as -1.
    m_nextError = indexes.empty() ? -1 : indexes.front();
    if (m_messagesTable && m_messagesTable->selectionModel()) {
        ++m_outlineSelectionChange;
        if (m_nextError < 0)
            m_messagesTable->selectionModel()->clearSelection();
        else
            m_messagesTable->selectRow(int(m_nextError));
        --m_outlineSelectionChange;
    }
    emit didChangeValueForKey(QStringLiteral("selectedErrors"));
}

void QVDocumentWindowController::setSelectedError(qint64 index)
{
    setSelectedErrors(index < 0 ? std::vector<qint64>{} : std::vector<qint64>{index});
}

std::vector<platform::Range> QVDocumentWindowController::validateRanges(const std::vector<platform::Range>& ranges) const
{
    // Without a text view the length is 0 and every range becomes {0, 0}.
    const quint64 length = m_text ? m_text->textStorage().length() : 0;
    std::vector<platform::Range> valid = ranges;
    for (platform::Range& range : valid) {
        // Compared without adding: a location near the top of the range must not wrap around.
        if (range.location > length || range.length > length - range.location) {
            // Ranges that fit are left alone, others are cut at the end of the text: with a length
            // of 10, {8, 5} becomes {8, 2} and {12, 3} becomes {10, 0}. The location has to be cut
            // first, or the subtraction for the length could wrap.
            range.location = std::min(range.location, length);
            range.length = length - range.location;
        }
    }
    return valid;
}
