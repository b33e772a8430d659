// Templates: the New-from-Template menu built from temporary folders, the look-up order of a
// template's text and its encodings, filling a document (fakes and the real editor with its
// first selection), and the shipped templates, each valid against its grammar.
#include "EditorShellTestSupport.h"
#include "ServicesTestSupport.h"

#include "app/Document/QVDocument.h"
#include "app/Editor/QVTextView.h"
#include "app/Shell/QVDebugRangesWindow.h"
#include "app/Shell/QVEditorDocument.h"
#include "app/Shell/QVTemplates.h"
#include "app/Window/QVDocumentWindow.h"
#include "app/Window/QVDocumentWindowController.h"
#include "platform/Paths.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QProcess>

using namespace QuorvelTest;

namespace {

void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The menu as text: items by title, submenus in brackets, "-" for separators, "(off)" for
// disabled items.
QString dump(const QMenu* menu)
{
    QStringList items;
    for (const QAction* item : menu->actions()) {
        QString text = item->isSeparator() ? QStringLiteral("-")
            : item->data().isValid()       ? item->data().toString()
                                           : item->text();
        if (!item->isEnabled())
            text += " (off)";
        if (item->menu())
            text += " [" + dump(item->menu()) + "]";
        items << text;
    }
    return items.join(", ");
}

QAction* findItem(const QMenu* menu, const QString& title)
{
    for (QAction* item : menu->actions()) {
        if (item->data().toString() == title)
            return item;
        if (item->menu())
            if (QAction* found = findItem(item->menu(), title))
                return found;
    }
    return nullptr;
}

class Templates : public ServicesTest {
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        user = root.filePath("user");
        local = root.filePath("local");
        application = root.filePath("application");
        QVTemplates::setTemplatePaths({user, local, application});
    }
    void TearDown() override
    {
        QVTemplates::setTemplatePaths({});
        ServicesTest::TearDown();
    }

    QTemporaryDir root;
    QString user, local, application;
};

}  // namespace

TEST_F(Templates, TheMenuListsApplicationThenUserTemplatesAndIsRebuiltEachTime)
{
    write(application + "/Web/page.html", "<html/>");
    write(application + "/Web/.DS_Store", "x");
    write(application + "/a&b.xml", "<a/>");
    write(local + "/local.xml", "<l/>");
    QMenu* menu = controller->newFromTemplateMenu();

    // An empty or missing user folder: the hint, written from the tilde on when under home.
    const QString home = platform::Paths::home() + "/.local/share/quorvel/Templates";
    QVTemplates::setTemplatePaths({home, local, application});
    controller->buildNewFromTemplateMenu();
    EXPECT_EQ(dump(menu),
              "Blank Document, Web [page.html], a&b.xml, -, "
              "Add your custom templates to ~/.local/share/quorvel/Templates (off)");

    // The user's templates after the separator; a title already at that level is left out.
    QVTemplates::setTemplatePaths({user, local, application});
    write(user + "/mine.xml", "<m/>");
    write(user + "/a&b.xml", "<user/>");
    write(user + "/Web/other.html", "<o/>");
    controller->buildNewFromTemplateMenu();
    const QString expected = "Blank Document, Web [page.html], a&b.xml, -, mine.xml";
    EXPECT_EQ(dump(menu), expected);
    emit menu->aboutToShow();
    EXPECT_EQ(dump(menu), expected);
    EXPECT_EQ(QVTemplates::relativeNameOfTemplateItem(findItem(menu, "page.html"), menu), "Web/page.html");
    EXPECT_TRUE(QVTemplates::menuHasItemWithTitleCheckSubmenus(menu, "page.html", true));
    EXPECT_FALSE(QVTemplates::menuHasItemWithTitleCheckSubmenus(menu, "page.html", false));
}

TEST_F(Templates, TextIsLookedUpUserThenLocalThenApplication)
{
    write(application + "/Web/page.html", "application");
    write(local + "/Web/page.html", "local");
    write(user + "/Web/page.html", "");  // empty: not a template
    platform::Error error;
    EXPECT_EQ(QVTemplates::textForTemplate("Web/page.html", &error), "local");
    write(user + "/Web/page.html", "user");
    EXPECT_EQ(QVTemplates::textForTemplate("Web/page.html", &error), "user");
    QFile::remove(local + "/Web/page.html");
    QFile::remove(user + "/Web/page.html");
    EXPECT_EQ(QVTemplates::textForTemplate("Web/page.html", &error), "application");
    EXPECT_TRUE(error.isNull());

    EXPECT_TRUE(QVTemplates::textForTemplate("none.xml", &error).isNull());
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(error.localizedDescription(), "Unable to locate a template named \"none.xml\".");
    EXPECT_TRUE(error.userInfo.value(platform::LocalizedRecoverySuggestionKey)
                    .toString()
                    .startsWith("This should not happen unless your copy of Quorvel has been corrupted."));
}

TEST_F(Templates, FilesAreReadByTheirMarkElseUTF8ElseWindows1252)
{
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {QByteArray("\xff\xfe<\0a\0/\0>\0", 10), "<a/>"},
        {QByteArray("\xfe\xff\0<\0a\0/\0>", 10), "<a/>"},
        {"\xef\xbb\xbf<caf\xc3\xa9/>", QString::fromUtf8("<caf\u00e9/>")},
        {"<caf\xc3\xa9/>", QString::fromUtf8("<caf\u00e9/>")},
        {"<caf\xe9 \x80\x81/>", QString::fromUtf8("<caf\u00e9 \u20ac\u0081/>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(QVTemplates::decodeTemplateFile(c.bytes), c.text);
    }
}

TEST_F(Templates, AnUntouchedUntitledWindowIsFilledElseANewOneOpens)
{
    write(application + "/Web/page.html", "<html/>");
    QMenu* menu = controller->newFromTemplateMenu();
    controller->buildNewFromTemplateMenu();
    const auto first = untitled();
    findItem(menu, "page.html")->trigger();
    EXPECT_EQ(order(), QStringList{"Untitled page.html"});
    EXPECT_EQ(first->XMLText(), "<html/>");

    // The filled document is no longer a candidate for replacement.
    first->edited = true;
    findItem(menu, "page.html")->trigger();
    EXPECT_EQ(order(), (QStringList{"Untitled page.html", "Untitled page.html"}));

    // A template that went away: the error, and nothing changes.
    QFile::remove(application + "/Web/page.html");
    findItem(menu, "page.html")->trigger();
    EXPECT_EQ(order().size(), 2);
    EXPECT_EQ(alert->shown,
              QStringList{"Unable to locate a template named \"Web/page.html\". | This should not "
                          "happen unless your copy of Quorvel has been corrupted. Please reinstall "
                          "Quorvel, and if this problem persists, contact Quorvel support. | OK |  | "});
}

namespace {

// The real editor: a template's text, title and first selection in its window.
class EditorTemplates : public Templates {
protected:
    void SetUp() override
    {
        Templates::SetUp();
        controller = makeEditorController();
    }
    void TearDown() override
    {
        closeEditorDocuments(*controller);
        Templates::TearDown();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QVDocumentWindowController* choose(const QString& title)
    {
        QMenu* menu = controller->newFromTemplateMenu();
        controller->buildNewFromTemplateMenu();
        QAction* item = findItem(menu, title);
        EXPECT_TRUE(item) << title.toStdString();
        if (!item)
            return nullptr;
        item->trigger();
        const auto document =
            std::static_pointer_cast<QVEditorDocument>(controller->documentList().documents().front());
        return document->windowController();
    }
};

}  // namespace

TEST_F(EditorTemplates, TheFirstSelectionIsTheFirstChildElementsLocalNameElseTheEnd)
{
    write(application + "/child.xml", "<r><p:child xmlns:p=\"u\"/></r>");
    write(application + "/text.xml", "<r>text<child/></r>");
    QVDocumentWindowController* window = choose("child.xml");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->textView()->selectedRange(), (platform::Range{6, 5}));
    EXPECT_EQ(window->window()->windowTitle().remove("[*]"), "Untitled child.xml");
    window->setDocumentEdited(true);  // no longer a candidate for replacement

    window = choose("text.xml");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->textView()->selectedRange(), (platform::Range{19, 0}));
}

TEST_F(EditorTemplates, EveryShippedTemplateOpensWithoutErrorAndIsValid)
{
    const QString shipped = platform::Paths::resourcesFolder() + "/Templates";
    QVTemplates::setTemplatePaths({user, local, shipped});
    const QStringList names = QDir(shipped).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(names.size(), 7);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QVDocumentWindowController* window = choose(name);
        ASSERT_TRUE(window);
        QFile file(shipped + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(window->textView()->string(), QString::fromUtf8(file.readAll()));
        EXPECT_TRUE(window->errors().isNull()) << window->errors().description().toStdString();
        window->setDocumentEdited(true);

        // Against its grammar, with the system's catalog and never the network.
        const QString path = file.fileName();
        QStringList arguments{"--noout", "--nonet"};
        if (name.endsWith(".xsd"))
            arguments << "--schema" << path << (dataPath("templates/schema-instance.xml"));
        else if (name.endsWith(".dtd"))
            arguments << "--dtdvalid" << path << (dataPath("templates/dtd-instance.xml"));
        else if (name.contains("DocBook 5"))
            arguments << "--relaxng"
                      << "/usr/share/xml/docbook/schema/rng/5.0/docbook.rng" << path;
        else if (name.endsWith(".xhtml") || name.contains("DocBook 4.5"))
            arguments << "--valid" << path;
        else
            arguments << path;
        QProcess xmllint;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XML_CATALOG_FILES", "/etc/xml/catalog");
        xmllint.setProcessEnvironment(environment);
        xmllint.start("xmllint", arguments);
        ASSERT_TRUE(xmllint.waitForFinished(120000));
        EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();
        if (name.endsWith(".xsl")) {
            QProcess xsltproc;
            xsltproc.start("xsltproc", {path, dataPath("templates/schema-instance.xml")});
            ASSERT_TRUE(xsltproc.waitForFinished(60000));
            EXPECT_EQ(xsltproc.exitCode(), 0) << xsltproc.readAllStandardError().toStdString();
            EXPECT_TRUE(xsltproc.readAllStandardOutput().contains("<item>one</item>"));
        }
    }
}

TEST_F(EditorTemplates, TheRangeDumpWalksAnEditorDocument)
{
    write(application + "/child.xml", "<r><p:child xmlns:p=\"u\"/>text</r>");
    ASSERT_TRUE(choose("child.xml"));
    QVDebugRangesWindow* window = controller->qvDebugRanges();
    for (QCheckBox* box : {window->dumpRangeAdjustments(), window->dumpElementRanges(),
                           window->printElementDescriptions(), window->dumpUndoStack()})
        box->setChecked(true);
    window->dumpButton()->click();  // logs; must not touch freed nodes
    window->close();
}
