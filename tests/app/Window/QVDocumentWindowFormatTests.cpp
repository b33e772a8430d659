// The window's format and conversion commands on real files: the text they give, one undo step
// back to the text as it was, the question sheet on errors, and the save panel's choices.
#include "WindowTestSupport.h"
#include "FreshParseComparison.h"

#include "../../common/TestEnvironment.h"
#include "QVXML/Formatter/QVFormatter.h"
#include "QVXML/Formatter/QVHTMLParser.h"
#include "QVXML/Markup/QVXML.h"
#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLElement.h"
#include "app/Document/QVDocument.h"
#include "app/Editor/QVTextView.h"
#include "app/Markup/QVMarkupCoordinator.h"
#include "app/Markup/QVMarkupExchange.h"
#include "app/Markup/QVMessage.h"
#include "app/Window/QVAlert.h"
#include "platform/UndoManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>

using WindowTest::WindowFixture;

namespace {

QString readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Counts the times a widget is shown.
struct ShowCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ShowToParent)
            ++count;
        return false;
    }
};

const QString DocBookXSL = QStringLiteral("/usr/share/xml/docbook/stylesheet/docbook-xsl/html/admon.xsl");
// A recoverable parse error: the formatter gives a text and an error together.
const QString TextWithError = QStringLiteral("<r><a>x</b><c>text <i>in</i> it</c></r>");

class FormatTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        preferences->setIndentSize(4);
        preferences->setUseSoftTabs(true);
        QVAlert::setPresenter([this](QVAlert& alert) {
            alerts.append(alert.messageText());
            return answer;
        });
    }
    void TearDown() override
    {
        QVAlert::setPresenter(nullptr);
        WindowFixture::TearDown();
    }
    // Lets the sheets end (their answers come after the caller returns).
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    void undo(QVDocumentWindowController& controller) { controller.textView()->textViewUndoManager()->undo(); }
    // No full markup due or waiting for its debounce (an edit the engine handled leaves none).
    static bool markupSettles(const QVMarkupExchange* markup)
    {
        return QTest::qWaitFor([&] { return !markup->fullMarkupRequired() && !markup->markupTimer(); }, 60000);
    }

    QStringList alerts;
    int answer = 1;
};

}  // namespace

TEST_F(FormatTest, EachCommandRewritesTheWholeTextAsOneUndoStep)
{
    const QString xsl = readFile(DocBookXSL);
    const QString html = readFile(QuorvelTest::dataPath(QStringLiteral("html/tag-soup.html")));
    ASSERT_FALSE(xsl.isEmpty());
    ASSERT_FALSE(html.isEmpty());
    struct Case {
        const char* command;
        const QString& text;
        bool html;
        bool checkForMarkup;
    };
    const Case cases[] = {
        {"qvFormat", xsl, false, true},         {"qvFormatIgnoringErrors", xsl, false, true},
        {"qvForceFormat", xsl, false, false},   {"qvForceFormatIgnoringErrors", xsl, false, false},
        {"qvConvertToXHTML", html, true, true}, {"qvConvertToXHTMLIgnoringErrors", html, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        alerts.clear();
        QVDocumentWindowController& controller = openWindow(c.text);
        QVTextView* view = controller.textView();
        // Typing before the format stays its own step.
        view->setSelectedRange({quint64(c.text.size()), 0});
        QTest::keyClick(view, Qt::Key_Return);
        const QString before = controller.XMLText();
        const QString expected = c.html
            ? QVHTMLParser::formattedXMLStringForHTMLStringCheckForMarkupError(before, c.checkForMarkup, nullptr)
            : QVFormatter::formattedXMLStringForXMLStringCheckForMarkupError(before, c.checkForMarkup, nullptr);
        ASSERT_FALSE(expected.isEmpty());
        ASSERT_NE(expected, before);
        ASSERT_TRUE(controller.respondsToCommand(QString::fromLatin1(c.command)));
        controller.performCommand(QString::fromLatin1(c.command), nullptr);
        settle();
        EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'|').toStdString();
        EXPECT_EQ(controller.XMLText(), expected);
        EXPECT_EQ(view->selectedRange(), (platform::Range{0, 0}));
        EXPECT_TRUE(controller.markupExchange()->automaticMarkupEnabled());
        undo(controller);
        EXPECT_EQ(controller.XMLText(), before);
        undo(controller);
        EXPECT_EQ(controller.XMLText(), c.text);
    }
}

// The formatter indents by the window's settings itself (no re-indentation follows); a size
// too large for one level of the formatter is re-indented afterwards, in the same undo step.
TEST_F(FormatTest, TheResultFollowsTheWindowsIndentSettings)
{
    const QString source = QStringLiteral("<r><a><b/></a><c/></r>");
    struct Case {
        bool softTabs;
        quint64 size;
        QString expected;
    };
    const QString wide(100, u' ');
    const Case cases[] = {
        {true, 2, QStringLiteral("<?xml version=\"1.0\"?>\n<r>\n  <a>\n    <b/>\n  </a>\n  <c/>\n</r>\n")},
        {false, 4, QStringLiteral("<?xml version=\"1.0\"?>\n<r>\n\t<a>\n\t\t<b/>\n\t</a>\n\t<c/>\n</r>\n")},
        {true, 100,
         QStringLiteral("<?xml version=\"1.0\"?>\n<r>\n") + wide + QStringLiteral("<a>\n") + wide + wide
             + QStringLiteral("<b/>\n") + wide + QStringLiteral("</a>\n") + wide + QStringLiteral("<c/>\n</r>\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        QVDocumentWindowController& controller = openWindow(source);
        controller.setSoftTabsIndent(c.softTabs, false);
        controller.setTabSizeIndent(c.size, false);
        controller.performCommand(QStringLiteral("qvFormat"), nullptr);
        EXPECT_EQ(controller.XMLText(), c.expected);
        undo(controller);
        EXPECT_EQ(controller.XMLText(), source);
        EXPECT_FALSE(controller.textView()->textViewUndoManager()->canUndo());
    }
}

// A text the view shows lazily: the formatted text and the text given back by undo are in
// the view's document as in the model, and the tree is a fresh parse's each time.
TEST_F(FormatTest, FormatThenUndoOfALargeTextKeepsViewAndTreeInStep)
{
    QString text = QStringLiteral("<?xml version=\"1.0\"?>\r\n<r>");
    for (int i = 0; i < 8000; ++i)
        text += QStringLiteral("<s n=\"%1\"><t>caf\u00e9 %1</t><e/></s>\r\n").arg(i);
    text += QStringLiteral("</r>\r\n");
    ASSERT_GT(text.size(), 256 * 1024);
    QVDocumentWindowController& controller = openWindow(text);
    QVTextView* view = controller.textView();
    const auto expectInStep = [&](const QString& expected) {
        EXPECT_EQ(controller.XMLText(), expected);
        view->finishLoadingText();
        EXPECT_EQ(view->document()->characterCount() - 1, int(view->textStorage().viewLength()));
        EXPECT_EQ(view->document()->toPlainText().size(), qsizetype(view->textStorage().viewLength()));
        // The markup that follows reads the new text: the tree is a fresh parse's.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return EditTest::treeDifferenceFromFreshParse(controller).isEmpty(); }, 20000))
            << EditTest::treeDifferenceFromFreshParse(controller).toStdString();
    };
    controller.performCommand(QStringLiteral("qvFormatIgnoringErrors"), nullptr);
    settle();
    const QString formatted = controller.XMLText();
    ASSERT_NE(formatted, text);
    EXPECT_TRUE(formatted.contains(QStringLiteral("\r\n    <s n=\"7\">\r\n        <t>")));
    expectInStep(formatted);
    undo(controller);
    settle();
    expectInStep(text);
}

// With a markup thread the format and its undo each leave one full markup to the thread (the
// window is not held for it, the thread does not debounce it), the stale result's colours ask
// for no new one while it runs (or it would restart on every repaint and never end), typing
// meanwhile is kept and marked up with the rest, and no platform tree is built on the way.
TEST_F(FormatTest, ThreadMarksUpAFormatAndItsUndoInTheBackground)
{
    QString text = QStringLiteral("<?xml version=\"1.0\"?>\n<r>");
    for (int i = 0; i < 8000; ++i)
        text += QStringLiteral("<s n=\"%1\"><t>caf\u00e9 %1</t><e/></s>").arg(i);
    text += QStringLiteral("</r>\n");
    ASSERT_GT(text.size(), 256 * 1024);
    QVDocumentWindowController& controller = openWindow(text, true);
    QVTextView* view = controller.textView();
    QVMarkupExchange* markup = controller.markupExchange();
    const auto settled = [&] { return markupSettles(markup); };
    ASSERT_TRUE(settled());
    // The result reaches the window without a platform tree (the comparison below builds one).
    const auto lean = [&] { return controller.XML()->document()->rootElement()->isLean(); };

    // The delay the thread gave its last markup request (milliseconds).
    std::atomic<int> markupDelay{-1};
    QVMarkupCoordinator::setTimerArmedHookForTesting([&markupDelay](qint32 type, int milliseconds) {
        if (type == QVMessageTypeMarkupRequest)
            markupDelay = milliseconds;
    });
    struct HookEnd {
        ~HookEnd() { QVMarkupCoordinator::setTimerArmedHookForTesting(nullptr); }
    } hookEnd;
    const auto expectBackgroundMarkup = [&](const std::shared_ptr<QVXML>& before) {
        // The old result stays until the thread answers; showing the text asks for nothing new.
        EXPECT_EQ(controller.XML(), before);
        EXPECT_TRUE(markup->fullMarkupRequired());
        controller.editHook()->markupRestoreSelection(false, true);
        EXPECT_EQ(markup->markupTimer(), nullptr);
    };
    controller.performCommand(QStringLiteral("qvFormatIgnoringErrors"), nullptr);
    const QString formatted = controller.XMLText();
    ASSERT_NE(formatted, text);
    expectBackgroundMarkup(controller.XML());
    EXPECT_TRUE(QTest::qWaitFor([&] { return markupDelay == 0; }, 20000));
    // Typed while the thread marks up the formatted text.
    const qsizetype at = formatted.indexOf(QStringLiteral("<t>caf")) + 3;
    view->setSelectedRange({quint64(at), 0});
    QTest::keyClicks(view, QStringLiteral("xy"));
    const QString typed = QString(formatted).insert(at, QStringLiteral("xy"));
    EXPECT_EQ(controller.XMLText(), typed);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(lean());
    EXPECT_EQ(controller.XMLText(), typed);
    EXPECT_EQ(EditTest::treeDifferenceFromFreshParse(controller), QString());

    // Undo of the typing, then of the format (a change over the whole text).
    undo(controller);
    EXPECT_EQ(controller.XMLText(), formatted);
    ASSERT_TRUE(settled());
    markupDelay = -1;
    undo(controller);
    EXPECT_EQ(controller.XMLText(), text);
    expectBackgroundMarkup(controller.XML());
    EXPECT_TRUE(QTest::qWaitFor([&] { return markupDelay == 0; }, 20000));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(lean());
    EXPECT_EQ(EditTest::treeDifferenceFromFreshParse(controller), QString());
}

// The undo of a format gives back a text whose tree the window had: that tree is installed
// again instead of a full markup, and the redo does the same with the formatted text's tree.
// Each time the text is the one expected byte for byte and the tree a fresh parse's, node tags
// included; typing afterwards is handled in place by the engine (the reinstated tree is live),
// and lets the kept tree go, so that a later undo of the format marks up again.
TEST_F(FormatTest, ThreadInstallsTheKeptTreeAgainOnUndoAndRedoOfAFormat)
{
    QString text = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY e \"x\">]>\n<r>");
    for (int i = 0; i < 5200; ++i)
        text += QStringLiteral("<s n=\"%1\"><t>caf\u00e9 %1</t><u>&amp; &e;</u><e/></s>").arg(i);
    text += QStringLiteral("</r>\n");
    ASSERT_GT(text.size(), 256 * 1024);
    QVDocumentWindowController& controller = openWindow(text, true);
    QVTextView* view = controller.textView();
    QVMarkupExchange* markup = controller.markupExchange();
    int reinstated = 0;
    QObject::connect(markup, &QVMarkupExchange::markupResultReinstated, [&] { ++reinstated; });
    const auto settled = [&] { return markupSettles(markup); };
    const auto expectText = [&](const QString& expected) {
        ASSERT_EQ(controller.XMLText(), expected);
        ASSERT_TRUE(settled());
        EXPECT_EQ(controller.XMLText(), expected);
        EXPECT_EQ(EditTest::treeDifferenceFromFreshParse(controller), QString());
    };
    ASSERT_TRUE(settled());
    const std::shared_ptr<QVXML> original = controller.XML();
    // The window shows progress while the formatted text is marked up.
    auto* progress = controller.window()->findChild<QProgressBar*>();
    ASSERT_NE(progress, nullptr);
    ShowCounter progressShown;
    progress->installEventFilter(&progressShown);

    controller.performCommand(QStringLiteral("qvFormatIgnoringErrors"), nullptr);
    const QString formatted = controller.XMLText();
    ASSERT_NE(formatted, text);
    EXPECT_EQ(controller.editHook()->keptTree(), original.get());
    expectText(formatted);
    EXPECT_GT(progressShown.count, 0);
    EXPECT_TRUE(progress->isHidden());
    const std::shared_ptr<QVXML> formattedTree = controller.XML();
    EXPECT_NE(formattedTree, original);
    EXPECT_EQ(reinstated, 0);

    undo(controller);
    expectText(text);
    EXPECT_EQ(reinstated, 1);
    EXPECT_EQ(controller.XML(), original);
    EXPECT_EQ(controller.editHook()->keptTree(), formattedTree.get());
    // Progress of a markup the undo overtook, still on its way, shows nothing: none runs.
    markup->handlePortMessage({1, nullptr, QVMessage::progressNotificationMessageWithStageStages(1, 5)});
    EXPECT_TRUE(progress->isHidden());

    controller.textView()->textViewUndoManager()->redo();
    expectText(formatted);
    EXPECT_EQ(reinstated, 2);
    EXPECT_EQ(controller.XML(), formattedTree);

    // Typed into the reinstated tree: handled in place, and the kept tree is let go.
    const quint64 handled = controller.editHook()->statistics().handled;
    const qsizetype at = formatted.indexOf(QStringLiteral("<t>caf")) + 3;
    view->setSelectedRange({quint64(at), 0});
    QTest::keyClicks(view, QStringLiteral("xy"));
    const QString typed = QString(formatted).insert(at, QStringLiteral("xy"));
    EXPECT_GT(controller.editHook()->statistics().handled, handled);
    EXPECT_EQ(controller.editHook()->keptTree(), nullptr);
    expectText(typed);

    // The undo of the typing, then of the format after that edit: marked up again (the
    // markup's own tree, as the other tests check).
    undo(controller);
    undo(controller);
    EXPECT_TRUE(markup->fullMarkupRequired());
    EXPECT_EQ(controller.XMLText(), text);
    ASSERT_TRUE(settled());
    EXPECT_EQ(reinstated, 2);
    EXPECT_NE(controller.XML(), original);
}

// Whether a kept tree is installed again is decided by the characters, not by how the text
// came back: a whole-text change to a text of the same length but other characters marks up,
// one that gives back the very text (not by undo) installs the kept tree.
TEST_F(FormatTest, ThreadInstallsAKeptTreeOnlyForTheSameCharacters)
{
    QString text = QStringLiteral("<r>");
    for (int i = 0; i < 30000; ++i)
        text += QStringLiteral("<a>aa</a>");
    text += QStringLiteral("</r>");
    ASSERT_GT(text.size(), 256 * 1024);
    QString other = text;
    other.replace(QStringLiteral(">aa<"), QStringLiteral(">bb<"));
    QString sameLength = text;
    sameLength.replace(QStringLiteral(">aa<"), QStringLiteral(">cc<"));
    QVDocumentWindowController& controller = openWindow(text, true);
    QVTextView* view = controller.textView();
    QVMarkupExchange* markup = controller.markupExchange();
    int reinstated = 0;
    QObject::connect(markup, &QVMarkupExchange::markupResultReinstated, [&] { ++reinstated; });
    const auto settled = [&] { return markupSettles(markup); };
    const auto replaceAll = [&](const QString& with) {
        ASSERT_TRUE(view->changeTextInRangeReplacementString({0, view->textStorage().length()}, with));
        ASSERT_TRUE(settled());
        EXPECT_EQ(controller.XMLText(), with);
    };
    ASSERT_TRUE(settled());
    const std::shared_ptr<QVXML> original = controller.XML();

    replaceAll(other);
    const std::shared_ptr<QVXML> otherTree = controller.XML();
    replaceAll(sameLength);  // the length of the kept tree's text, not its characters
    EXPECT_EQ(reinstated, 0);
    EXPECT_NE(controller.XML(), original);
    replaceAll(other);  // the kept tree is now the other text's
    EXPECT_EQ(reinstated, 1);
    EXPECT_EQ(controller.XML(), otherTree);
    EXPECT_EQ(EditTest::treeDifferenceFromFreshParse(controller), QString());
}

TEST_F(FormatTest, StrictCommandsAskBeforeFormattingATextWithErrors)
{
    platform::Error error;
    const QString forced = QVFormatter::formattedXMLStringForXMLStringCheckForMarkupError(TextWithError, false, &error);
    ASSERT_FALSE(error.isNull());
    ASSERT_FALSE(forced.isEmpty());

    // "Don't Format" leaves the text.
    QVDocumentWindowController& kept = openWindow(TextWithError);
    answer = 1;
    kept.performCommand(QStringLiteral("qvForceFormat"), nullptr);
    settle();
    EXPECT_EQ(alerts, QStringList{QStringLiteral("Errors encountered formatting document")});
    EXPECT_EQ(kept.XMLText(), TextWithError);

    // "Format" formats anyway, with the first run's check-for-markup choice.
    alerts.clear();
    QVDocumentWindowController& formatted = openWindow(TextWithError);
    answer = 0;
    formatted.performCommand(QStringLiteral("qvForceFormat"), nullptr);
    settle();
    EXPECT_EQ(alerts, QStringList{QStringLiteral("Errors encountered formatting document")});
    EXPECT_EQ(formatted.XMLText(), forced);

    // Ignoring errors never asks.
    alerts.clear();
    QVDocumentWindowController& ignoring = openWindow(TextWithError);
    ignoring.performCommand(QStringLiteral("qvForceFormatIgnoringErrors"), nullptr);
    settle();
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(ignoring.XMLText(), forced);
}

TEST_F(FormatTest, NoResultIsReportedAsAFailureAndMarkupComesBackOn)
{
    // Nesting deeper than the formatter follows: no text comes back.
    const QString broken = QStringLiteral("<a>").repeated(QVFormatter::MaximumDepth + 10);
    QVDocumentWindowController& controller = openWindow(broken);
    controller.performCommand(QStringLiteral("qvFormatIgnoringErrors"), nullptr);
    settle();
    EXPECT_EQ(alerts, QStringList{QStringLiteral("Unable to format document")});
    EXPECT_EQ(controller.XMLText(), broken);
    EXPECT_TRUE(controller.markupExchange()->automaticMarkupEnabled());
    EXPECT_FALSE(controller.textView()->textViewUndoManager()->canUndo());

    platform::Error error;
    EXPECT_FALSE(controller.formatAllowUndoStrictCheckForMarkupError(false, true, true, true, &error));
    EXPECT_FALSE(error.isNull());
}

// The formatter never loses text, and the window's undo gives back every byte.
TEST_F(FormatTest, FormatThenUndoGivesBackTheTextOnFiftyRealFiles)
{
    QStringList files;
    QDirIterator it(QStringLiteral("/usr/share/xml/docbook/stylesheet/docbook-xsl"), {QStringLiteral("*.xsl")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).size() < 60000)
            files.append(path);
    }
    files.sort();
    ASSERT_GE(files.size(), 50);
    // Every seventh file, spread across the folders.
    QStringList chosen;
    for (qsizetype i = 0; i < files.size() && chosen.size() < 50; i += std::max<qsizetype>(1, files.size() / 50))
        chosen.append(files[i]);
    // A two-space setting: the formatter's own indentation.
    preferences->setIndentSize(2);
    int changed = 0;
    for (const QString& path : chosen) {
        SCOPED_TRACE(path.toStdString());
        const QString text = readFile(path);
        QVDocumentWindowController& controller = openWindow(text);
        controller.performCommand(QStringLiteral("qvFormatIgnoringErrors"), nullptr);
        settle();
        if (controller.XMLText() != text) {
            ++changed;
            undo(controller);
        }
        EXPECT_EQ(controller.XMLText(), text);
        controller.window()->close();
    }
    EXPECT_GT(changed, 40);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'|').toStdString();
}

TEST_F(FormatTest, SavePanelShowsTheDocumentsFormatAndTakesItsChoices)
{
    QVDocument document;
    document.setFormat(QVDocumentFormatBinaryPropertyList);
    QVDocumentWindowController& controller = openWindow(QStringLiteral("<r/>"));
    controller.setDocument(&document);
    QVPreferences::setShowHiddenFiles(true);
    {
        QFileDialog panel;
        EXPECT_TRUE(controller.prepareSavePanel(&panel));
        EXPECT_EQ(controller.savePanelFormat()->currentText(), QStringLiteral("Apple Property List (Binary)"));
        EXPECT_TRUE(controller.savePanelShowHiddenFiles()->isChecked());
        EXPECT_TRUE(panel.filter() & QDir::Hidden);
        EXPECT_TRUE(panel.testOption(QFileDialog::DontUseNativeDialog));
        controller.savePanelShowHiddenFiles()->setChecked(false);
        EXPECT_FALSE(panel.filter() & QDir::Hidden);
        EXPECT_FALSE(QVPreferences::showHiddenFiles());
        controller.savePanelFormat()->setCurrentText(QStringLiteral("Text"));
        controller.qvSetFormat();
        EXPECT_EQ(document.format(), QVDocumentFormatText);
        panel.reject();
    }
    // The accessory outlives the panel.
    ASSERT_NE(controller.savePanelAccessoryView(), nullptr);
    controller.savePanelFileEncoding()->setCurrentText(QStringLiteral("UTF-16 (Little Endian)"));
    controller.qvSetFileEncoding();
    EXPECT_EQ(document.fileEncoding(), platform::UTF16LittleEndianStringEncoding);

    // A title outside the table keeps the encoding and says so.
    controller.savePanelFileEncoding()->addItem(QStringLiteral("EBCDIC"));
    controller.savePanelFileEncoding()->setCurrentText(QStringLiteral("EBCDIC"));
    controller.qvSetFileEncoding();
    EXPECT_EQ(alerts, QStringList{QStringLiteral("This Mac doesn't support encoding files using \"EBCDIC\".")});
    EXPECT_EQ(document.fileEncoding(), platform::UTF16LittleEndianStringEncoding);
}

TEST_F(FormatTest, EachEncodingOfThePanelSavesItsOwnBytes)
{
    QTemporaryDir folder;
    // "é" and "€": the euro sign only where the encoding has one.
    struct Case {
        const char* title;
        const char* declared;
        QString text;
        QByteArray body;
    };
    const QString latin = QStringLiteral("<r>caf\u00e9</r>");
    const QString euro = QStringLiteral("<r>caf\u00e9 \u20ac</r>");
    const Case cases[] = {
        {"MacRoman", "macintosh", euro, QByteArray("<r>caf\x8e \xdb</r>")},
        {"ISO-8859-1 (Latin 1)", "ISO-8859-1", latin, QByteArray("<r>caf\xe9</r>")},
        {"ISO-8859-1 (Windows)", "windows-1252", euro, QByteArray("<r>caf\xe9 \x80</r>")},
        {"UTF-8", "UTF-8", euro, QByteArray("<r>caf\xc3\xa9 \xe2\x82\xac</r>")},
        {"UTF-16 (Big Endian)", "UTF-16", latin, QByteArray()},
        {"UTF-16 (Little Endian)", "UTF-16", latin, QByteArray()},
    };
    QVDocumentWindowController& controller = openWindow(QStringLiteral("<r/>"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        QVDocument document;
        controller.setDocument(&document);
        const QString declaration =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n").arg(QString::fromLatin1(c.declared));
        document.setFileContents(declaration + c.text);
        controller.savePanelFileEncoding()->setCurrentText(QString::fromLatin1(c.title));
        controller.qvSetFileEncoding();
        const QString path = folder.filePath(QString::fromLatin1(c.title).replace(u' ', u'_') + ".xml");
        platform::Error error;
        ASSERT_TRUE(document.writeToURLOfTypeError(platform::URL::fileURLWithPath(path), QVDocument::XMLType, &error))
            << error.description().toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        if (QByteArray(c.title).startsWith("UTF-16")) {
            const bool big = QByteArray(c.title).contains("Big");
            const QString all = declaration + c.text;
            QByteArray expected;
            for (const QChar ch : all) {
                const char hi = char(ch.unicode() >> 8), lo = char(ch.unicode() & 0xff);
                expected.append(big ? hi : lo).append(big ? lo : hi);
            }
            EXPECT_EQ(bytes, expected);  // no byte-order mark
        } else {
            EXPECT_EQ(bytes, declaration.toLatin1() + c.body);
        }
    }
    controller.setDocument(nullptr);
}
