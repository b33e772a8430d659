#include "platform/text/TextHighlighter.h"

#include "platform/Colour.h"
#include "platform/Font.h"
#include "platform/text/TextChangePoint.h"
#include "platform/text/TextStorage.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace platform {

namespace {

// Beyond this many blocks an invalidation bumps the generation instead of walking them.
constexpr int MaxBlocksMarkedOneByOne = 256;
// An edit touching more blocks than this (a paste, a re-indent) leaves them to the paint.
constexpr size_t MaxBlocksFormattedBeforeLayout = 8;
// Touched ranges remembered per edit; more are left to the paint.
constexpr size_t MaxTouchedRanges = 16;

bool isLaidOut(const QTextBlock& block)
{
    return block.isValid() && block.layout() && block.layout()->lineCount() > 0;
}

}  // namespace

TextHighlighter::TextHighlighter(TextStorage& storage, QTextDocument& view, TextChangePoint* point)
    : m_storage(storage), m_view(view)
{
    if (point)
        point->setBeforeLayout([this] { formatTouchedBlocksBeforeLayout(); });
    m_storage.addObserver(this);
    // Every change of characters reaches the document (through the change point); its blocks
    // are formatted again when next shown.
    QObject::connect(&m_view, &QTextDocument::contentsChange, &m_context, [this](int from, int, int added) {
        if (m_formatting == 0)
            invalidateViewRange(quint64(std::max(from, 0)), quint64(std::max(from + added, 0)));
    });
}

TextHighlighter::~TextHighlighter()
{
    m_storage.removeObserver(this);
}

QTextCharFormat TextHighlighter::formatForAttributes(const TextAttributes& attributes)
{
    QTextCharFormat format;
    if (attributes.isEmpty())
        return format;
    const QVariant foreground = attributes.value(ForegroundColourAttributeName);
    if (foreground.canConvert<Colour>())
        format.setForeground(foreground.value<Colour>().toQColor());
    const QVariant background = attributes.value(BackgroundColourAttributeName);
    if (background.canConvert<Colour>())
        format.setBackground(background.value<Colour>().toQColor());
    const QVariant font = attributes.value(FontAttributeName);
    if (font.canConvert<Font>())
        format.setFont(font.value<Font>().toQFont(), QTextCharFormat::FontPropertiesSpecifiedOnly);
    if (attributes.value(UnderlineStyleAttributeName).toInt() != 0)
        format.setFontUnderline(true);
    const QVariant underlineColour = attributes.value(UnderlineColourAttributeName);
    if (underlineColour.canConvert<Colour>())
        format.setUnderlineColor(underlineColour.value<Colour>().toQColor());
    const QVariant link = attributes.value(LinkAttributeName);
    if (link.isValid()) {
        format.setAnchor(true);
        format.setAnchorHref(link.toString());
    }
    return format;
}

bool TextHighlighter::isBlockCurrent(const QTextBlock& block) const
{
    return block.isValid() && block.userState() == m_generation;
}

bool TextHighlighter::highlightBlock(const QTextBlock& block)
{
    if (!block.isValid() || block.userState() == m_generation)
        return false;
    return formatBlock(block, true);
}

bool TextHighlighter::formatBlock(const QTextBlock& block, bool markDirty)
{
    QTextBlock writable = block;
    writable.setUserState(m_generation);
    QTextLayout* layout = block.layout();
    // A block holds no line end inside it, so model and view differ by one offset in it.
    const quint64 viewStart = quint64(block.position());
    const quint64 viewLength = quint64(std::max(block.length() - 1, 0));
    const Range modelRange = m_storage.positionMap().modelRangeForViewRange(Range{viewStart, viewLength});
    QList<QTextLayout::FormatRange> formats;
    m_storage.enumerateAttributesInRange(modelRange, [&](Range run, const TextAttributes& attributes) {
        const QTextCharFormat format = formatForAttributes(attributes);
        if (format.properties().isEmpty())
            return;
        formats.append({int(run.location - modelRange.location), int(run.length), format});
    });
    // A markup result sets the attributes of every visible block again, mostly to the runs
    // they had: such a block keeps its layout.
    if (formats == layout->formats())
        return false;
    layout->setFormats(formats);
    if (!markDirty)
        return true;
    ++m_formatting;
    m_view.markContentsDirty(block.position(), block.length());
    --m_formatting;
    return true;
}

void TextHighlighter::formatTouchedBlocksBeforeLayout()
{
    // Inside the document's open edit block, which holds the storage's text: setting formats
    // only widens the change that closing the block lays out.
    for (const auto& [from, to] : m_touched) {
        QTextBlock block = m_view.findBlock(int(from));
        for (; block.isValid() && quint64(block.position()) <= to; block = block.next()) {
            if (m_formattedBeforeLayout.size() == MaxBlocksFormattedBeforeLayout)
                break;
            // A block shown before (laid out), or split from one (the new line of a line end).
            if (!isLaidOut(block) && !isLaidOut(block.previous()))
                continue;
            if (std::find(m_formattedBeforeLayout.begin(), m_formattedBeforeLayout.end(), block)
                != m_formattedBeforeLayout.end())
                continue;
            formatBlock(block, false);
            m_formattedBeforeLayout.push_back(block);
        }
    }
    m_touched.clear();
}

void TextHighlighter::textStorageDidReplaceCharacters(TextStorage&, const TextStorageReplacement& replacement)
{
    if (replacement.viewTextOmitted || m_touched.size() == MaxTouchedRanges)
        return;
    m_touched.emplace_back(replacement.viewRange.location,
                           replacement.viewRange.location + quint64(replacement.viewText.size()));
}

void TextHighlighter::textStorageDidEndProcessing(TextStorage&)
{
    // The document has signalled the edit (which marked its blocks for formatting): the blocks
    // formatted before its layout show the edit's runs already.
    for (QTextBlock& block : m_formattedBeforeLayout)
        if (block.isValid())
            block.setUserState(m_generation);
    m_formattedBeforeLayout.clear();
    m_touched.clear();
}

int TextHighlighter::highlightViewRange(Range viewRange)
{
    int changed = 0;
    QTextBlock block = m_view.findBlock(int(viewRange.location));
    for (; block.isValid() && quint64(block.position()) <= viewRange.end(); block = block.next())
        changed += highlightBlock(block) ? 1 : 0;
    return changed;
}

void TextHighlighter::invalidateViewRange(quint64 from, quint64 to)
{
    QTextBlock block = m_view.findBlock(int(from));
    for (int marked = 0; block.isValid() && quint64(block.position()) <= to; block = block.next(), ++marked) {
        if (marked == MaxBlocksMarkedOneByOne) {
            invalidateAll();
            return;
        }
        block.setUserState(-1);
    }
}

void TextHighlighter::textStorageDidChangeAttributes(TextStorage& storage, Range range)
{
    const Range view = storage.positionMap().viewRangeForModelRange(range);
    invalidateViewRange(view.location, view.end());
    if (m_touched.size() < MaxTouchedRanges)
        m_touched.emplace_back(view.location, view.end());
}

}  // namespace platform
