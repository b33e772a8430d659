// The derive commands of the document window through the real shell: derived schemas open as
// unsaved windows with their titles; derive-and-save writes every file into the chosen folder
// (asking before it replaces one, Cancel on Return) and the saved set validates the document
// it came from; the offer to point the document at the main schema inserts or updates the
// root's xsi attribute.
#include "SpecificationTestSupport.h"

#include "app/Editor/QVTextViewUndoManager.h"
#include "app/Window/QVAlert.h"
#include "app/Window/QVDeriveAndSaveSchemas.h"
#include "app/Window/QVDocumentWindow.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QStringDecoder>
#include <QTemporaryDir>

using namespace QuorvelTest;

namespace {

// Derives schemas from documents in real windows and checks the windows, files, questions and root
// edits that follow. The fixture replaces the two places where a user would answer: each alert is
// recorded as a value of this type and answered from a queue, and the save panel returns a path
// set beforehand. A test therefore fills the answers and the path first, runs the command, waits
// for the alerts and then reads the out folder. The plain tests at file level call the static
// helpers for location values, file names and writing directly.
struct Shown {
    QString title;
    QString details;
    bool returnAnswersAlternate = false;
};

// Holds what the replaced alert and save panel record and answer. Both replacements capture this
// object, so they are installed for each test and removed before it goes away.
class SchemaDerivation : public SpecificationTest {
protected:
    void SetUp() override
    {
        SpecificationTest::SetUp();
        QVAlert::setPresenter([this](QVAlert& alert) {
            // The last value tells whether the alternate button is the default one, that is,
            // whether pressing Return would choose it.
            shown.push_back({alert.messageText(), alert.informativeText(),
                             alert.alternateButton() && alert.alternateButton()->isDefault()});
            // Answers are taken in the order the alerts appear. With none left the default button
            // is pressed, so a test that expects a refusal has to queue it.
            return answers.empty() ? int(QVAlert::DefaultReturn) : answers.takeFirst();
        });
        QVDeriveAndSaveSchemas::setSavePanelRunner([this](QWidget*, const QString& directory, const QString& name,
                                                          std::function<void(std::optional<QString>)> done) {
            panelDirectory = directory;
            panelFileName = name;
            // Answers at once, inside the call. An empty path stands for Cancel.
            done(chosenPath);
        });
    }
    void TearDown() override
    {
        // The presenter and the runner are set on the classes, not on a window, and would
        // otherwise outlive this fixture with a dangling pointer to it.
        QVAlert::setPresenter(nullptr);
        QVDeriveAndSaveSchemas::setSavePanelRunner(nullptr);
        SpecificationTest::TearDown();
    }
    // Runs derive-and-save into `folder`/out and waits until the run has ended.
    void deriveAndSave(QVDocumentWindowController* window, const QString& mainName = "doc.xsd")
    {
        // Leaves an existing folder and its files alone, so a second run in one test meets the
        // files of the first.
        QDir(folder.path()).mkpath("out");
        chosenPath = folder.filePath("out/" + mainName);
        // Counted before the command because an alert may appear during the call itself. A run
        // that shows none ends the wait by its time limit.
        const size_t before = shown.size();
        window->qvDeriveAndSaveXMLSchema();
        // The run ends with an alert (the offer or a question) or with nothing more to do.
        processEventsUntil([&] { return shown.size() > before; }, std::chrono::seconds(2));
        QCoreApplication::processEvents();
        // Deferred deletions are sent explicitly, as processEvents called outside an event loop
        // does not deliver them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Empty for a file that is missing as well as for one without content, so isEmpty() serves as
    // "was not written".
    QByteArray out(const QString& name) const
    {
        QFile f(folder.filePath("out/" + name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // One entry per alert in order of appearance. Tests that run the command more than once clear
    // it or count on from the earlier entries.
    std::vector<Shown> shown;
    // Return codes still to be given, used up from the front.
    QList<int> answers;
    // Must hold a value for anything to be saved; deriveAndSave sets it.
    std::optional<QString> chosenPath;
    // This and the file name are what the command suggested to the save panel. They stay empty if
    // the panel was never asked for.
    QString panelDirectory;
    QString panelFileName;
};

// A schema file describes one target namespace, so urn:a and urn:b lead to two files: the main one
// and b.xsd, named after the prefix.
const QByteArray TwoNamespaces = "<r xmlns=\"urn:a\" xmlns:b=\"urn:b\"><b:c n=\"1\"/><b:c/></r>";

}  // namespace

TEST_F(SchemaDerivation, DeriveOpensOneUnsavedWindowPerSchemaFile)
{
    auto* window = openWindow(file("doc.xml", TwoNamespaces));
    ASSERT_TRUE(window);
    const std::vector<QVDocumentWindowController*> opened = window->qvDeriveXMLSchema();
    ASSERT_EQ(opened.size(), 2u);
    QStringList titles;
    for (QVDocumentWindowController* derived : opened) {
        titles << derived->windowTitleForMessages();
        EXPECT_TRUE(derived->isDocumentEdited());
        EXPECT_TRUE(derived->XMLText().contains("<xs:schema")) << derived->XMLText().toStdString();
        EXPECT_TRUE(derived->window()->isVisible());
    }
    // Sorted so that the test does not depend on the order in which the windows are returned.
    titles.sort();
    EXPECT_EQ(titles, QStringList({"[Schema derived for doc.xml]", "[Sub-schema derived for doc.xml - b.xsd]"}));
    // The source document and its two schemas.
    EXPECT_EQ(controller->documentList().documents().size(), 3u);
    const auto main = std::find_if(opened.begin(), opened.end(), [](auto* w) {
        return w->windowTitleForMessages() == "[Schema derived for doc.xml]";
    });
    // The main schema's window must end up in front, not the sub-schema's. Activation arrives
    // through events, hence the wait.
    EXPECT_TRUE(processEventsUntil([&] { return QApplication::activeWindow() == (*main)->window(); }));
    EXPECT_TRUE(shown.empty());
}

TEST_F(SchemaDerivation, SavedSchemasValidateTheDocumentInEachEncoding)
{
    // The element names themselves hold a non-ASCII letter, so a wrongly read or written encoding
    // changes the names and the validation below fails.
    const QString text = QString::fromUtf8("<caf\u00e9 xmlns=\"urn:a\" xmlns:b=\"urn:b\"><b:th\u00e9 n=\"1\"/>"
                                           "<b:th\u00e9/></caf\u00e9>\n");
    struct Case {
        const char* encoding;
        QByteArray bytes;
    };
    QStringEncoder latin1(QStringEncoder::Latin1);
    // The byte order mark has to be asked for: XML in UTF-16 begins with one, and the declaration
    // does not tell the byte order.
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    const std::vector<Case> cases = {
        {"UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + text.toUtf8()},
        {"ISO-8859-1", latin1.encode("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + text)},
        {"UTF-16", utf16.encode("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" + text)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        // Without this the b.xsd of the previous case would raise the replace question, which
        // would use up the answer meant for the offer.
        QDir(folder.filePath("out")).removeRecursively();
        const platform::URL url = file(QStringLiteral("doc-%1.xml").arg(c.encoding), c.bytes);
        auto* window = openWindow(url);
        ASSERT_TRUE(window);
        answers = {QVAlert::AlternateReturn};  // "Skip" the offer
        shown.clear();
        deriveAndSave(window);

        // Both files are new, so nothing is asked about replacing and the offer is the only alert.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, "Update document to use derived schema?");
        EXPECT_EQ(shown[0].details, "Should Quorvel update this document to use the derived schema?");
        const QByteArray main = out("doc.xsd");
        ASSERT_FALSE(main.isEmpty());
        // The derived schema is written in UTF-8 whatever the encoding of its document.
        EXPECT_TRUE(main.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << main.left(60).toStdString();
        EXPECT_TRUE(main.contains("caf\xc3\xa9"));
        EXPECT_TRUE(main.contains("b.xsd"));  // the main file imports the other one
        EXPECT_FALSE(out("b.xsd").isEmpty());

        QProcess lint;
        // An independent validator reads the saved files from disk, follows the import to b.xsd
        // and checks the document as it was written above. The xmllint program must be found on
        // the path, or the wait below fails.
        lint.start("xmllint", {"--noout", "--schema", folder.filePath("out/doc.xsd"), url.path()});
        ASSERT_TRUE(lint.waitForFinished(30000));
        EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    }
}

TEST_F(SchemaDerivation, AnExistingSubSchemaIsReplacedOnlyWhenTheUserSaysSo)
{
    auto* window = openWindow(file("doc.xml", TwoNamespaces));
    ASSERT_TRUE(window);
    QDir(folder.path()).mkpath("out");
    // Both files exist beforehand, so the single question shows which of them the command asks
    // about.
    file("out/b.xsd", "old");
    file("out/doc.xsd", "old main");

    answers = {QVAlert::AlternateReturn};  // Cancel
    deriveAndSave(window);
    ASSERT_EQ(shown.size(), 1u);  // the main file is not asked about
    EXPECT_EQ(shown[0].title, "\"b.xsd\" already exists. Do you want to replace it?");
    EXPECT_EQ(shown[0].details,
              "A file or folder with the same name already exists in the folder out. Replacing it "
              "will overwrite its current contents.");
    // Return must not overwrite anything: it answers Cancel.
    EXPECT_TRUE(shown[0].returnAnswersAlternate);
    EXPECT_EQ(out("b.xsd"), "old");
    // One more round of events, so that an offer arriving late would be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.size(), 1u);  // no offer to update the document

    // Only the record is cleared. The old files are still in place, so the question about b.xsd
    // comes again.
    shown.clear();
    answers = {QVAlert::DefaultReturn, QVAlert::AlternateReturn};  // Replace, then Skip the offer
    deriveAndSave(window);
    // deriveAndSave returns after the first new alert, here the question. The offer follows once
    // the files are written and needs a wait of its own.
    processEventsUntil([&] { return shown.size() == 2; }, std::chrono::seconds(2));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].title, "Update document to use derived schema?");
    EXPECT_TRUE(out("b.xsd").contains("<xs:schema"));
    EXPECT_TRUE(out("doc.xsd").contains("<xs:schema"));
}

TEST_F(SchemaDerivation, TheOfferNamesTheSchemaTheDocumentUsesAndSkipsTheSameOne)
{
    struct Case {
        const char* location;
        std::vector<QString> titles;
        const char* details;
    };
    // Locations are relative to the document's folder. The first names the very file the run
    // saves, so there is nothing to update and no alert; the second names a different one.
    const std::vector<Case> cases = {
        {"out/doc.xsd", {}, ""},
        {"other.xsd",
         {"Update document to use derived schema?"},
         "This document already uses a schema. Should Quorvel update the document to use the derived schema?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        // The number of expected titles, 0 or 1, keeps the two file names apart.
        auto* window = openWindow(file(QStringLiteral("uses-%1.xml").arg(c.titles.size()),
                                       QStringLiteral("<r xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                                      "xsi:noNamespaceSchemaLocation=\"%1\"/>")
                                           .arg(c.location)
                                           .toUtf8()));
        ASSERT_TRUE(window);
        shown.clear();
        answers = {QVAlert::AlternateReturn};
        // The second case finds the doc.xsd of the first, yet no question appears, since the main
        // file is not asked about. With no namespaces in the document there is no sub-schema
        // either.
        deriveAndSave(window);
        EXPECT_TRUE(out("doc.xsd").contains("<xs:schema"));
        std::vector<QString> titles;
        for (const Shown& s : shown)
            titles.push_back(s.title);
        EXPECT_EQ(titles, c.titles);
        if (!shown.empty()) {
            EXPECT_EQ(shown[0].details, c.details);
        }
    }
}

TEST_F(SchemaDerivation, SuggestedNameAndFolder)
{
    file("given.xsd", "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"/>");
    chosenPath.reset();  // Cancel: nothing is written
    auto* plain = openWindow(file("plain.xml", "<r/>"));
    plain->qvDeriveAndSaveXMLSchema();
    // Without a schema of its own the document lends its base name, and the folder is the home
    // folder.
    EXPECT_EQ(panelFileName, "plain.xsd");
    EXPECT_EQ(panelDirectory, QDir::homePath());

    auto* named = openWindow(file("named.xml",
                                  "<r xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                  "xsi:noNamespaceSchemaLocation=\"given.xsd\"/>"));
    named->qvDeriveAndSaveXMLSchema();
    // A document that names a schema suggests that schema's file name and folder instead.
    EXPECT_EQ(panelFileName, "given.xsd");
    // Compared in canonical form because a temporary folder may be reached through a link.
    EXPECT_EQ(QDir(panelDirectory).canonicalPath(), QDir(folder.path()).canonicalPath());
    EXPECT_TRUE(shown.empty());
}

TEST_F(SchemaDerivation, UpdatingTheRootElement)
{
    // The handler that runs after the offer is called directly with a fixed URL, so no schema has
    // to be derived or saved.
    const QString U = "file:///s/main.xsd";
    const QString XSI = "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
    struct Case {
        QString text;
        QString expected;
    };
    // A root without a namespace gets noNamespaceSchemaLocation, one with a namespace gets
    // schemaLocation with a pair "namespace location". The xsi namespace is declared only if
    // missing, and a prefix already bound to it is used as it is (xs2). New attributes go after
    // the last one, so a blank before ">" stays.
    const std::vector<Case> cases = {
        {"<r/>", "<r " + XSI + " xsi:noNamespaceSchemaLocation=\"" + U + "\"/>"},
        {"<a:r xmlns:a=\"urn:a\" >x</a:r>",
         "<a:r xmlns:a=\"urn:a\" " + XSI + " xsi:schemaLocation=\"urn:a " + U + "\" >x</a:r>"},
        {"<r xmlns:xs2=\"http://www.w3.org/2001/XMLSchema-instance\"/>",
         "<r xmlns:xs2=\"http://www.w3.org/2001/XMLSchema-instance\" xs2:noNamespaceSchemaLocation=\"" + U + "\"/>"},
        {"<r " + XSI + " xsi:noNamespaceSchemaLocation=\"old.xsd\"/>",
         "<r " + XSI + " xsi:noNamespaceSchemaLocation=\"" + U + "\"/>"},
        // Leading blanks and two pairs: only the root namespace's location changes.
        {"<r xmlns=\"urn:a\" " + XSI + " xsi:schemaLocation=\"\n  urn:b b.xsd\n  urn:a old.xsd\"/>",
         "<r xmlns=\"urn:a\" " + XSI + " xsi:schemaLocation=\"\n  urn:b b.xsd\n  urn:a " + U + "\"/>"},
        {"<r xmlns=\"urn:a\" " + XSI + " xsi:schemaLocation=\" urn:b b.xsd\"/>",
         "<r xmlns=\"urn:a\" " + XSI + " xsi:schemaLocation=\" urn:b b.xsd urn:a " + U + "\"/>"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].text.toStdString());
        auto* window = openWindow(file(QStringLiteral("u%1.xml").arg(i), cases[i].text.toUtf8()));
        ASSERT_TRUE(window);
        // Skip comes first, on the same window, so that the original text is known to be unchanged
        // before the real update.
        window->updateDocumentWithDerivedSchemaAlertDidEnd(QVAlert::AlternateReturn, platform::URL::URLWithString(U));
        EXPECT_EQ(window->XMLText(), cases[i].text);  // "Skip"
        window->updateDocumentWithDerivedSchemaAlertDidEnd(QVAlert::DefaultReturn, platform::URL::URLWithString(U));
        EXPECT_EQ(window->XMLText(), cases[i].expected);
        EXPECT_TRUE(window->isDocumentEdited());
        // One ordinary edit: one undo takes it back.
        window->textView()->textViewUndoManager()->undo();
        // Inserting both the declaration and the location is still a single undo step.
        EXPECT_EQ(window->XMLText(), cases[i].text);
    }
}

TEST(SchemaLocationValue, PairsAreUpdatedOneByOne)
{
    struct Case {
        const char* value;
        const char* expected;
    };
    // The value is read as pairs of namespace and location. A matching pair gets the new location
    // with the blanks around it kept; otherwise a pair is added at the end, where trailing blanks
    // and a name without a location are dropped.
    const Case cases[] = {
        {"urn:a old.xsd", "urn:a new.xsd"},
        {"  urn:a old.xsd", "  urn:a new.xsd"},
        {"urn:b b.xsd urn:a old.xsd urn:c c.xsd", "urn:b b.xsd urn:a new.xsd urn:c c.xsd"},
        {"\turn:b\tb.xsd\n", "\turn:b\tb.xsd urn:a new.xsd"},
        {"", "urn:a new.xsd"},
        {"urn:b b.xsd urn:dangling", "urn:b b.xsd urn:a new.xsd"},
        {"old.xsd urn:a", "old.xsd urn:a urn:a new.xsd"},  // a location is not a namespace
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVDocumentWindowController::schemaLocationValueWithLocationForNamespace(c.value, "urn:a", "new.xsd"),
                  c.expected)
            << c.value;
}

TEST(DerivedSchemaFileName, OnlyPlainNamesAreWritten)
{
    // Dots inside a name are fine, as in "a..b.xsd"; only the names "." and ".." as a whole are
    // refused.
    for (const char* name : {"doc.xsd", "b.xsd", "a..b.xsd", "caf\u00e9.xsd"})
        EXPECT_TRUE(QVDeriveAndSaveSchemas::isSafeSchemaFileName(QString::fromUtf8(name))) << name;
    // Any separator is refused, the backslash too, as is an empty name. The last name is built as
    // a QString because a zero character would end a C string early.
    for (const QString& name : {QString(), QString("."), QString(".."), QString("../x.xsd"), QString("a/b.xsd"),
                                QString("/etc/x.xsd"), QString("a\\b.xsd"), QString("a") + QChar(0) + "b.xsd"})
        EXPECT_FALSE(QVDeriveAndSaveSchemas::isSafeSchemaFileName(name)) << name.toStdString();
}

TEST_F(SchemaDerivation, AFailedWriteIsToldAndStopsTheRun)
{
    auto* window = openWindow(file("doc.xml", TwoNamespaces));
    ASSERT_TRUE(window);
    // A folder counts as existing, so the replace question still comes first; the write fails only
    // after Replace.
    QDir(folder.path()).mkpath("out/b.xsd");  // a folder where a file should go
    // The second answer closes the failure alert.
    answers = {QVAlert::DefaultReturn, QVAlert::DefaultReturn};  // Replace; OK
    deriveAndSave(window);
    processEventsUntil([&] { return shown.size() == 2; }, std::chrono::seconds(2));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].title, "Could Not Save Derived Schema");
    EXPECT_TRUE(shown[1].details.startsWith("Quorvel was unable to save the schema derived for doc.xml.\n\n"))
        << shown[1].details.toStdString();
    EXPECT_TRUE(QFileInfo(folder.filePath("out/b.xsd")).isDir());
    // Sub-schemas are written before the main file, so a failure at b.xsd leaves no main schema
    // that imports a missing file.
    EXPECT_TRUE(out("doc.xsd").isEmpty());  // the run stopped: no later file, no offer
}

TEST(DerivedSchemaWrite, TheDeclaredEncodingOrNothing)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("s.xsd");
    const QString text =
        QString::fromUtf8("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><xs:schema n=\"caf\u00e9\"/>");
    QString reason;
    ASSERT_TRUE(QVDeriveAndSaveSchemas::writeTextAtomically(text, path, platform::ISOLatin1StringEncoding, &reason));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // In Latin-1 the letter is the single byte E9; in UTF-8 it would be C3 A9 and this ending
    // would not match.
    EXPECT_TRUE(written.readAll().endsWith("caf\xe9\"/>"));
    written.close();

    // A character Latin-1 cannot hold: the old file stays as it was.
    EXPECT_FALSE(QVDeriveAndSaveSchemas::writeTextAtomically(QString::fromUtf8("\u4e2d"), path,
                                                             platform::ISOLatin1StringEncoding, &reason));
    // The reason names the encoding and is filled in when the call returns false.
    EXPECT_EQ(reason, "The schema cannot be written in ISO-8859-1.");
    // Opened again by its path, so it reads whatever file stands there after the failed write.
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().endsWith("caf\xe9\"/>"));
    written.close();

    // A link in the file's place: replaced, the file it points to untouched.
    const QString elsewhere = folder.filePath("elsewhere.txt");
    QFile outside(elsewhere);
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("keep");
    outside.close();
    const QString link = folder.filePath("link.xsd");
    ASSERT_TRUE(QFile::link(elsewhere, link));
    ASSERT_TRUE(QVDeriveAndSaveSchemas::writeTextAtomically("<s/>", link, platform::UTF8StringEncoding, &reason));
    // The link itself gave way to an ordinary file. Writing through it would have changed
    // elsewhere.txt instead.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    ASSERT_TRUE(outside.open(QIODevice::ReadOnly));
    EXPECT_EQ(outside.readAll(), "keep");
}

TEST_F(SchemaDerivation, TextsThatDoNotParseDeriveNothing)
{
    // The a element is never closed, so there is no document to derive from.
    auto* window = openWindow(file("bad.xml", "<r><a></r>"));
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->qvDeriveXMLSchema().empty());
    // The alert may come after the command has returned, so it is waited for.
    EXPECT_TRUE(processEventsUntil([&] { return shown.size() == 1; }));
    EXPECT_EQ(shown[0].title, "Could Not Create New Document");
    EXPECT_EQ(shown[0].details, "Quorvel was unable to create a new document with the schema derived for bad.xml.");
    EXPECT_EQ(controller->documentList().documents().size(), 1u);

    deriveAndSave(window, "bad.xsd");
    // The list was not cleared, so the second command's alert is at index 1.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].title, "Could Not Derive Schema");
    EXPECT_TRUE(shown[1].details.startsWith("Quorvel was unable to derive a schema for bad.xml.\n\n"));
    // The text is checked before the user is asked for a place to save.
    EXPECT_TRUE(panelFileName.isEmpty());  // no panel
    EXPECT_TRUE(out("bad.xsd").isEmpty());
}
