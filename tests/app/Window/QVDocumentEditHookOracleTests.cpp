// The differential oracle of incremental edits: random edit sequences (typing letters and
// markup characters, deleting across tags, pasting elements, undo and redo) applied through
// the text view of a real document window. After every step that left no full markup
// pending (on a tree that matched its text before the step), handled or not, the live tree
// must equal a fresh parse of the same text: kinds, names, namespaces, values, ranges, flags,
// and the node every character is tagged with; after a full markup (synchronous, or the
// markup thread's reply) the colours of the text too.
#include "EditTreeDump.h"
#include "WindowTestSupport.h"

#include "QVXML/Markup/QVMarkedUpText.h"
#include "QVXML/Markup/QVXML.h"
#include "QVXML/Model/QVXMLStringAttribute.h"
#include "app/Editor/QVTextFileContents.h"
#include "app/Completion/QVCompletionsWindowController.h"
#include "app/Editor/QVTextView.h"
#include "app/Markup/QVMarkupExchange.h"
#include "app/Window/QVDocumentEditHook.h"
#include "common/TestEnvironment.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <random>

using platform::NotFound;
using platform::Range;

namespace {

QString readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    platform::Error error;
    const auto contents = QVTextFileContents::contentsWithData(file.readAll(), &error);
    return contents ? contents->text : QString();
}

void sendText(QWidget* widget, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
}

// The first difference between two dumps, or an empty text.
QString firstDifference(const QStringList& live, const QStringList& fresh)
{
    for (qsizetype i = 0; i < std::max(live.size(), fresh.size()); ++i) {
        const QString a = i < live.size() ? live[i] : QStringLiteral("(none)");
        const QString b = i < fresh.size() ? fresh[i] : QStringLiteral("(none)");
        if (a != b)
            return QStringLiteral("line %1\n  live:  %2\n  fresh: %3").arg(i).arg(a, b);
    }
    return QString();
}

class Oracle {
public:
    Oracle(QVDocumentWindowController& controller, unsigned seed) : m_controller(controller), m_random(seed) {}

    QVTextView& view() { return *m_controller.textView(); }
    platform::TextStorage& storage() { return view().textStorage(); }
    QVDocumentEditHook& hook() { return *m_controller.editHook(); }
    QVMarkupExchange& markup() { return *m_controller.markupExchange(); }

    int pick(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    // Anywhere, or (half the time) inside a word of character data, where most typing goes.
    Range caret()
    {
        const quint64 anywhere = quint64(pick(int(storage().length()) + 1));
        if (pick(2))
            return Range{anywhere, 0};
        const QString text = storage().string().toString();
        for (qsizetype i = text.indexOf(u'>', qsizetype(anywhere)); i >= 0 && i + 2 < text.size();
             i = text.indexOf(u'>', i + 1))
            if (text[i + 1].isLetter() && text[i + 2].isLetter())
                return Range{quint64(i + 2), 0};
        return Range{anywhere, 0};
    }

    // One random edit through the view; answers what it did.
    QString step()
    {
        static const QStringList letters{QStringLiteral("a"), QStringLiteral("Z"), QStringLiteral("\u00e9"),
                                         QStringLiteral("x1")};
        static const QStringList marks{QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("/"),
                                       QStringLiteral("\""), QStringLiteral("'"), QStringLiteral("&"),
                                       QStringLiteral(" "), QStringLiteral("=")};
        static const QStringList snippets{QStringLiteral("<b>x</b>"), QStringLiteral("<hr/>"), QStringLiteral("<i>"),
                                          QStringLiteral("</i>"), QStringLiteral("<!-- n -->"),
                                          QStringLiteral(" k=\"v\"")};
        // A document left with a parse error is mostly repaired by undo, as a user would.
        const int kind = m_controller.hasDocumentParseErrors() && pick(2) ? 9 : pick(12);
        if (kind < 5 || kind == 11) {
            const Range at = caret();
            const QString text = kind < 4 ? letters[pick(letters.size())] : marks[pick(marks.size())];
            view().setSelectedRange(at);
            for (const QChar c : text) {
                sendText(&view(), QString(c));
                // "&" and "<" open the completion pop-up; it is cancelled, so that the next key
                // reaches the text as typing (the pop-up has tests of its own).
                if (QVCompletionsWindowController* popUp = view().completionsWindowController())
                    popUp->cancelOperation();
            }
            return QStringLiteral("type '%1' at %2").arg(text).arg(at.location);
        }
        if (kind == 5 || kind == 6) {
            const Range at = caret();
            if (at.location == 0)
                return QStringLiteral("nothing");
            view().setSelectedRange(at);
            QTest::keyClick(&view(), Qt::Key_Backspace);
            return QStringLiteral("backspace at %1").arg(at.location);
        }
        if (kind == 7) {
            const Range at = caret();
            const quint64 length = std::min<quint64>(storage().length() - at.location, quint64(1 + pick(30)));
            view().setSelectedRange(Range{at.location, length});
            QTest::keyClick(&view(), Qt::Key_Delete);
            return QStringLiteral("delete {%1,%2}").arg(at.location).arg(length);
        }
        if (kind == 8) {
            const QString snippet = snippets[pick(snippets.size())];
            const Range at = caret();
            view().breakUndoCoalescing();
            QApplication::clipboard()->setText(snippet);
            view().setSelectedRange(at);
            QTest::keySequence(&view(), QKeySequence::Paste);
            return QStringLiteral("paste '%1' at %2").arg(snippet).arg(at.location);
        }
        auto* undo = view().textViewUndoManager();
        view().breakUndoCoalescing();
        if (kind == 9 && undo->canUndo()) {
            undo->undo();
            return QStringLiteral("undo");
        }
        if (kind == 10 && undo->canRedo()) {
            undo->redo();
            return QStringLiteral("redo");
        }
        return QStringLiteral("nothing");
    }

    // Differences between the live tree (and the text's tags) and a fresh parse of the text.
    QString treeDifference()
    {
        const QString text = storage().string().toString();
        QVXML fresh;
        fresh.markupURLSupplementalDTDVersionVersionCheck(text, m_controller.documentURL(), nullptr, 0, nullptr);
        const auto live = m_controller.XML();
        if (!fresh.document() && (!live || !live->document()))
            return QString();
        if (!live || !live->document() || !fresh.document())
            return QStringLiteral("no tree");
        const EditTest::TreeDump a(*live->document()), b(*fresh.document());
        if (QString difference = firstDifference(a.lines, b.lines); !difference.isEmpty())
            return difference;
        // Tags: the node of every character, as a position in the tree's order. The lazy copy
        // first colours what is left uncoloured, as scrolling through the text would.
        hook().markupRestoreSelection(false, false);
        const auto marked = fresh.attributedString();
        for (quint64 i = 0; i < storage().length(); ++i) {
            const auto value = storage().attributeAtIndex(QVXMLNodeAttributeName, i)
                                   .value<std::shared_ptr<QVXMLStringAttribute>>();
            const int liveIndex = a.indexOf(value ? value->node().get() : nullptr);
            const int freshIndex = b.indexOf(marked->nodeAtIndex(i).get());
            if (liveIndex != freshIndex)
                return QStringLiteral("tag at %1: live node %2, fresh node %3 (%4 / %5)")
                    .arg(i)
                    .arg(liveIndex)
                    .arg(freshIndex)
                    .arg(liveIndex >= 0 ? a.lines[liveIndex].trimmed() : QString())
                    .arg(freshIndex >= 0 ? b.lines[freshIndex].trimmed() : QString());
        }
        return QString();
    }

    // Differences between the colours of the text and those of a fresh markup.
    QString colourDifference()
    {
        hook().markupRestoreSelection(false, false);
        QVXML fresh;
        fresh.markupURLSupplementalDTDVersionVersionCheck(storage().string().toString(), m_controller.documentURL(),
                                                          nullptr, 0, nullptr);
        const auto marked = fresh.attributedString();
        for (quint64 i = 0; i < storage().length(); ++i) {
            const auto colour = storage().attributeAtIndex(platform::ForegroundColourAttributeName, i)
                                    .value<platform::Colour>();
            if (!(colour == marked->foregroundColourAtIndex(i)))
                return QStringLiteral("colour at %1").arg(i);
        }
        return QString();
    }

    // Waits for the markup thread's reply to the current text.
    bool waitForBackgroundMarkup()
    {
        QElapsedTimer timer;
        timer.start();
        while (markup().fullMarkupRequired() && timer.elapsed() < 20000)
            QTest::qWait(5);
        return !markup().fullMarkupRequired();
    }

private:
    QVDocumentWindowController& m_controller;
    std::mt19937 m_random;
};

struct Totals {
    int steps = 0, edits = 0, handled = 0, checked = 0;
};

class EditOracleTest : public WindowTest::WindowFixture {
protected:
    void run(const QString& path, unsigned seed, int steps, Totals& totals)
    {
        SCOPED_TRACE(path.toStdString() + " seed " + std::to_string(seed));
        const QString text = readFile(path);
        ASSERT_FALSE(text.isEmpty()) << path.toStdString();
        controllers.push_back(std::make_unique<QVDocumentWindowController>(nullptr, true));
        QVDocumentWindowController& controller = *controllers.back();
        controller.setFileContents(text);
        controller.setDocumentURL(platform::URL::fileURLWithPath(path));
        controller.window();
        controller.markupDocumentSynchronously();
        Oracle oracle(controller, seed);
        ASSERT_EQ(oracle.treeDifference(), QString());
        bool current = true;  // the tree matched the text before the step
        for (int i = 0; i < steps; ++i) {
            const auto before = oracle.hook().statistics();
            const QString textBefore = oracle.storage().string().toString();
            const QString what = oracle.step();
            const auto after = oracle.hook().statistics();
            ++totals.steps;
            const quint64 edits = after.edits - before.edits, handled = after.handled - before.handled;
            totals.edits += int(edits);
            totals.handled += int(handled);
            if (qEnvironmentVariableIsSet("EDIT_ORACLE_TRACE"))
                std::printf("%s: %s %s\n", qPrintable(what), oracle.hook().lastEditClass(),
                            oracle.hook().lastEditHandled() ? "handled" : "-");
            if (edits == 0)
                continue;
            // Whatever the engine did, a step after which no full markup is pending claims
            // that the tree is the text's (an unhandled white-space edit included).
            if (!oracle.markup().fullMarkupRequired() && current) {
                ++totals.checked;
                const QString difference = oracle.treeDifference();
                ASSERT_EQ(difference, QString()) << "step " << i << ": " << what.toStdString() << " in\n"
                                                 << textBefore.left(4000).toStdString();
                ASSERT_EQ(oracle.colourDifference(), QString()) << "step " << i << ": " << what.toStdString();
            }
            if (!oracle.markup().fullMarkupRequired())
                continue;
            // The full markup: mostly at once, sometimes the thread's, sometimes only later.
            const int choice = oracle.pick(10);
            if (choice < 6) {
                controller.markupDocumentSynchronously();
            } else if (choice < 8) {
                ASSERT_TRUE(oracle.waitForBackgroundMarkup()) << "step " << i << ": " << what.toStdString();
            } else {
                current = false;
                continue;
            }
            current = true;
            ASSERT_EQ(oracle.treeDifference(), QString()) << "after markup, step " << i << ": " << what.toStdString();
            ASSERT_EQ(oracle.colourDifference(), QString()) << "after markup, step " << i << ": " << what.toStdString();
        }
    }
};

TEST_F(EditOracleTest, RandomEditsOnRealDocumentsKeepTheTreeAFreshParseOfTheText)
{
    QStringList files;
    for (const char* name : {"book.xml", "page.xhtml", "picture.svg", "entities.xml", "crlf.xml"})
        files << QuorvelTest::dataPath(QStringLiteral("editor/incremental/") + QLatin1String(name));
    for (const char* name : {"/usr/share/xml/docbook/stylesheet/docbook-xsl/html/admon.xsl",
                             "/usr/share/xml/docbook/stylesheet/docbook-xsl/common/pi.xsl"})
        if (QFile::exists(QLatin1String(name)))
            files << QLatin1String(name);
    Totals totals;
    for (const QString& file : files)
        for (unsigned seed : {1u, 2u, 3u})
            run(file, seed, 120, totals);
    std::printf("[ oracle   ] %d steps, %d edits, %d handled incrementally (%.0f %%), %d compared\n", totals.steps,
                totals.edits, totals.handled, totals.edits ? 100.0 * totals.handled / totals.edits : 0.0,
                totals.checked);
    EXPECT_GT(totals.checked, 0);
}

}  // namespace
