/*
 * Builds a small tool window whose button hands the state of its check boxes to a callback, and
 * turns ranges into text lines for the log. The window itself touches no document: the callback
 * given at construction does that work. A toggle of a box runs updateEnabling, which keeps the two
 * description boxes in step with the boxes they depend on. The static functions need no window;
 * they log their lines and return the same text, and the dictionary dump builds its range lines
 * through dumpQVRangeDescription.
 */
#include "app/Shell/QVDebugRangesWindow.h"

#include "QVServices/QVSLog.h"
#include "QVXML/Model/QVXMLNode.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

QVDebugRangesWindow::QVDebugRangesWindow(std::function<void(const Choice&)> dump, QWidget* parent)
    : QWidget(parent, Qt::Tool), m_run(std::move(dump))
{
    setWindowTitle(QStringLiteral("Debug Ranges"));
    auto* layout = new QVBoxLayout(this);
    // The connection is made before the box is stored in its member. That works because
    // updateEnabling runs only on a toggle or from the explicit call below, after all six pointers
    // are set.
    const auto box = [this, layout](const QString& title) {
        auto* check = new QCheckBox(title, this);
        layout->addWidget(check);
        connect(check, &QCheckBox::toggled, this, &QVDebugRangesWindow::updateEnabling);
        return check;
    };
    m_rangeAdjustments = box(QStringLiteral("Dump range adjustments"));
    m_elementRanges = box(QStringLiteral("Dump element ranges"));
    m_elementDescriptions = box(QStringLiteral("Print element descriptions"));
    m_undoStack = box(QStringLiteral("Dump undo stack"));
    m_nodeDictionary = box(QStringLiteral("Dump node dictionary"));
    m_nodeDictionaryDescriptions = box(QStringLiteral("Print node dictionary node descriptions"));
    m_dump = new QPushButton(QStringLiteral("Dump"), this);
    layout->addWidget(m_dump);
    connect(m_dump, &QPushButton::clicked, this, [this] {
        // The four values fill Choice by position, so their order must follow its fields; a swap
        // of two would still compile.
        if (m_run)
            m_run({m_rangeAdjustments->isChecked(), m_elementRanges->isChecked(), m_elementDescriptions->isChecked(),
                   m_undoStack->isChecked()});
    });
    updateEnabling();
}

void QVDebugRangesWindow::updateEnabling()
{
    const auto follow = [](QCheckBox* dependent, const QCheckBox* on) {
        dependent->setEnabled(on->isChecked());
        // Clearing a checked box emits toggled and enters updateEnabling again. The nested call
        // finds the box already clear, emits nothing and ends there.
        if (!on->isChecked())
            dependent->setChecked(false);
    };
    follow(m_elementDescriptions, m_elementRanges);
    follow(m_nodeDictionaryDescriptions, m_nodeDictionary);
}

void QVDebugRangesWindow::showAndActivate()
{
    setWindowOpacity(0.9);
    show();
    raise();
    activateWindow();
    // Paints at once instead of waiting for the event loop, which may stay busy after this call.
    repaint();
}

QString QVDebugRangesWindow::dumpRangeDescription(const platform::Range& range, const QString& description)
{
    // Both values go into one arg call, so a "%1" inside a node's description stays plain text.
    const QString line = description.isNull()
        ? QStringLiteral("  range: %1").arg(platform::stringFromRange(range))
        : QStringLiteral("  range: %1; node: %2").arg(platform::stringFromRange(range), description);
    quorvel_log_function(QVLogLevelInformation, "dumpRange", __LINE__, line);
    return line;
}

QString QVDebugRangesWindow::dumpQVRangeDescription(const QVRange& range, const QString& description)
{
    // Flags that are set follow the numbers, and the brace closes last: location 5, length 12,
    // first adjustment 3 and adjustLength give "{ 5, 12, <pointer>, 3, AdjustLength}".
    const QString text =
        QString::asprintf("{%2llu, %2d, %p, %d", static_cast<unsigned long long>(range.location), range.length,
                          static_cast<const void*>(range.document), range.firstAdjustment)
        + (range.neverMergeOnOverlap ? QStringLiteral(", NeverMergeOnOverlap") : QString())
        + (range.alwaysMergeOnOverlap ? QStringLiteral(", AlwaysMergeOnOverlap") : QString())
        + (range.adjustLocation ? QStringLiteral(", AdjustLocation") : QString())
        + (range.adjustLength ? QStringLiteral(", AdjustLength") : QString()) + QLatin1Char('}');
    const QString line = description.isNull() ? QStringLiteral("  range: %1").arg(text)
                                              : QStringLiteral("  range: %1; node: %2").arg(text, description);
    quorvel_log_function(QVLogLevelInformation, "dumpQVRange", __LINE__, line);
    return line;
}

QStringList
QVDebugRangesWindow::dumpRangeDictionaryNamedPrintNodeDescriptions(const std::map<const QVXMLNode*, QVRange>* nodes,
                                                                   const QString& name, bool descriptions)
{
    QStringList lines;
    if (!nodes) {
        lines << QStringLiteral("%1 node dictionary is null").arg(name);
        quorvel_log_function(QVLogLevelInformation, "dumpRangeDictionary", __LINE__, lines.back());
        return lines;
    }
    lines << QStringLiteral("%1 node dictionary...").arg(name);
    quorvel_log_function(QVLogLevelInformation, "dumpRangeDictionary", __LINE__, lines.back());
    // The map is ordered by node address, so lines do not follow document order. Keys are
    // dereferenced and must still be alive. Two nodes, one of them connected to a document, give
    // four lines with the heading.
    for (const auto& [node, range] : *nodes) {
        if (const QVXMLDocument* document = node->rootDocumentPointer()) {
            lines << QString::asprintf("  node %s has a connection to document %p...", qPrintable(node->description()),
                                       static_cast<const void*>(document));
            quorvel_log_function(QVLogLevelInformation, "dumpRangeDictionary", __LINE__, lines.back());
        }
        // dumpQVRangeDescription has already logged this line, so it is only collected here.
        lines << dumpQVRangeDescription(range, descriptions ? node->description() : QString());
    }
    return lines;
}
