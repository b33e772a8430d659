// The controller's services over fake documents: going to an error in whatever document it
// names, temporary messages, and the quorvel: scheme's dispatch and case rules.
#include "ServicesTestSupport.h"

#include "QVXML/Model/QVXMLError.h"
#include "app/Shell/QVDebugRangesWindow.h"
#include "app/Shell/QVInformationPanel.h"
#include "app/Window/QVMessagesTableModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QUrl>
#include <QTableView>
#include <QTextBrowser>

using namespace QuorvelTest;

namespace {

// An invalid QVariant or an empty message leaves its key out of the record altogether, which is
// how the tests build errors without a URL, a column or a text. The line is the one key put in
// unconditionally.
platform::Error errorRecord(const QVariant& url, const QVariant& line, const QVariant& column, const QString& message)
{
    QVariantMap info{{QVValidationErrorKeyLine, line}};
    if (url.isValid())
        info.insert(QVValidationErrorKeyURL, url);
    if (column.isValid())
        info.insert(QVValidationErrorKeyColumn, column);
    if (!message.isEmpty())
        info.insert(platform::LocalizedDescriptionKey, message);
    return platform::Error(QStringLiteral("test"), 1, info);
}

}  // namespace

TEST_F(ServicesTest, AnErrorGoesToItsDocumentOpeningItFirst)
{
    const platform::URL a = file("a.xml");
    const platform::URL b = file("b.xml");
    open(a);
    open(b);
    // b.xml was opened last and so is in front, which makes it the document that the record
    // without a URL goes to.
    ServiceDocument::calls.clear();

    // Without a URL: the main window's document; a line without a column starts the line.
    controller->gotoError(errorRecord(QVariant(), 3, QVariant(), "broken"));
    // A URL of a document that is not open: it opens, then the line and message go there.
    const platform::URL c = file("c.xml");
    // The line is text here and the column a number, and both must arrive as numbers. The empty
    // message leaves no description in the record, so a goto is expected for c.xml with no message
    // after it.
    controller->gotoError(errorRecord(QVariant::fromValue(c), "7", 4, ""));
    // The URL as text does as well, and brings an open document to the front.
    controller->gotoError(errorRecord(a.absoluteString(), 2, 9, "again"));
    // Five lines for three errors: the first and third give a goto and a message, the second a
    // goto alone. The missing column of the first error arrives as 0.
    EXPECT_EQ(ServiceDocument::calls,
              (QStringList{"goto 3:0 in b.xml", "message \"broken\" in b.xml", "goto 7:4 in c.xml", "goto 2:9 in a.xml",
                           "message \"again\" in a.xml"}));
    // c.xml was opened after a.xml, so a.xml can be in front only because the last error brought
    // it there.
    EXPECT_EQ(order().front(), "a.xml");
    EXPECT_TRUE(alert->shown.isEmpty());
}

TEST_F(ServicesTest, AnUntitledWindowIsFoundByTitleElseTheOpenErrorIsShown)
{
    untitled()->edited = true;  // not replaced by the failed open
    ServiceDocument::calls.clear();
    // No file is made at this path. Its last component equals the untitled document's window
    // title, and that match is what lets the error reach the window without an alert.
    const QString missing = folder.filePath("Untitled");
    controller->gotoError(errorRecord(QVariant::fromValue(platform::URL::fileURLWithPath(missing)), 5, 1, "m"));
    EXPECT_EQ(ServiceDocument::calls, (QStringList{"goto 5:1 in Untitled", "message \"m\" in Untitled"}));
    EXPECT_TRUE(alert->shown.isEmpty());

    ServiceDocument::calls.clear();
    controller->gotoError(
        errorRecord(QVariant::fromValue(platform::URL::fileURLWithPath(folder.filePath("gone.xml"))), 5, 1, "m"));
    // No window is titled gone.xml, so nothing may be recorded and the factory's own error text
    // must come up as the alert's message, the field before the first separator.
    EXPECT_TRUE(ServiceDocument::calls.isEmpty());
    ASSERT_EQ(alert->shown.size(), 1);
    EXPECT_TRUE(alert->shown.front().startsWith("cannot read |")) << alert->shown.front().toStdString();
}

TEST_F(ServicesTest, GotoErrorTakesOnlyErrorRecords)
{
    untitled();
    ServiceDocument::calls.clear();
    // The slot takes any QVariant, so a value of another type has to be ignored without touching
    // the open document. The same call with a wrapped platform::Error then goes through.
    controller->qvGotoError(QVariant(QStringLiteral("not an error")));
    EXPECT_TRUE(ServiceDocument::calls.isEmpty());
    controller->qvGotoError(QVariant::fromValue(errorRecord(QVariant(), 1, QVariant(), "")));
    EXPECT_EQ(ServiceDocument::calls, QStringList{"goto 1:0 in Untitled"});
}

TEST_F(ServicesTest, AMessagesTableGoesToTheEntryOfItsSelectedRow)
{
    open(file("a.xml"));
    // The grammar is written to disk but not opened. The error has to open it by its URL, although
    // a.xml is the document in front.
    const platform::URL grammar = file("grammar.dtd", "<!ELEMENT r EMPTY>");
    QVMessagesTableModel model;
    model.setEntries({QVariant::fromValue(errorRecord(QVariant::fromValue(grammar), 1, 3, "in the DTD"))});
    QTableView table;
    table.setModel(&model);
    ServiceDocument::calls.clear();
    // The model already holds an entry at this point, so an empty list shows that the selection
    // decides and not the first row.
    controller->qvGotoErrorFromTable(&table);  // no selection
    EXPECT_TRUE(ServiceDocument::calls.isEmpty());
    table.selectRow(0);
    controller->qvGotoErrorFromTable(&table);
    EXPECT_EQ(ServiceDocument::calls,
              (QStringList{"goto 1:3 in grammar.dtd", "message \"in the DTD\" in grammar.dtd"}));
}

TEST_F(ServicesTest, TemporaryMessagesGoToAllWindowsOrTheCurrentOne)
{
    open(file("a.xml"));
    open(file("b.xml"));
    ServiceDocument::calls.clear();
    controller->displayTemporaryMessageInAllDocumentWindows("all");
    // The windows are served front to back: b.xml was opened last and comes first.
    EXPECT_EQ(ServiceDocument::calls, (QStringList{"message \"all\" in b.xml", "message \"all\" in a.xml"}));
}

TEST_F(ServicesTest, TheSchemeDispatchesByExactHost)
{
    untitled();
    ServiceDocument::calls.clear();
    // Each panel as its title and the start of its text.
    const auto panels = [] {
        QStringList shown;
        // Closed panels may still be among the top-level widgets, so the visibility test keeps
        // them out of the result.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == "QVInformationPanel" && widget->isVisible()) {
                const auto* text = widget->findChild<QTextBrowser*>();
                shown << widget->windowTitle() + ": " + (text ? text->toPlainText().left(40) : QString());
                // These checks do not stop the lambda. The fatal ASSERT forms return without a
                // value and would not compile in a function that returns a list.
                EXPECT_TRUE(text && text->isReadOnly());
                // One step of an 8-bit opacity is 1/255, about 0.004, so the tolerance of 0.01
                // allows for the rounding.
                EXPECT_NEAR(widget->windowOpacity(), 0.9, 0.01);  // stored in 8 bits
            }
        }
        // Qt promises no order for the top-level widgets, and sorting makes the comparison below
        // stable.
        shown.sort();
        return shown;
    };

    // The host picks the command and the decoded path becomes the XPath: "%5B2%5D" turns into
    // "[2]", and the leading slash stays.
    EXPECT_TRUE(controller->getURL("quorvel://element/book/chapter%5B2%5D"));
    EXPECT_TRUE(controller->getURL("quorvel://attribute/book/@id"));
    EXPECT_EQ(ServiceDocument::calls,
              (QStringList{"specification /book/chapter[2] in Untitled", "specification /book/@id in Untitled"}));

    // Each command makes a new panel.
    controller->getURL("quorvel://acknowledgements");
    controller->getURL("quorvel://acknowledgements");
    controller->getURL("quorvel://license-agreement");
    EXPECT_EQ(panels(),
              (QStringList{"Acknowledgements: Acknowledgements\nQuorvel is built on the",
                           "Acknowledgements: Acknowledgements\nQuorvel is built on the",
                           "License Agreement: License Agreement\nCopyright \u00a9 VELK. All "}));
    EXPECT_TRUE(alert->shown.isEmpty());

    // Hosts compare exactly; a URL without a host is unhandled too.
    for (const char* url : {"quorvel://Acknowledgements", "quorvel://bogus/x", "quorvel:nothing"}) {
        SCOPED_TRACE(url);
        alert->shown.clear();
        // The result is true even for an unknown host: it says that the URL belongs to the scheme,
        // not that a command was found.
        EXPECT_TRUE(controller->getURL(url));
        const QString host = QString(url).contains("//") ? QString(url).section('/', 2, 2) : QString();
        EXPECT_EQ(
            alert->shown,
            QStringList{"Unhandled Quorvel Control Message | Encountered unhandled \"" + host + "\" message |  |  | "});
    }
    // Panels left open would be counted by any later test that looks for visible ones in this
    // process.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == "QVInformationPanel")
            widget->close();
    }
}

TEST_F(ServicesTest, OtherSchemesAndTheSchemeInCapitalsOpenAsDocuments)
{
    // The command-line form: an argument in the scheme is a command, any other URL a document.
    const platform::URL a = file("a.xml");
    // Two arguments but a count of 1: a.xml opens, while the scheme in capitals is tried as a
    // document and fails.
    EXPECT_EQ(controller->openHandedOverDocuments({a.absoluteString(), "QUORVEL://acknowledgements"}, "/"), 1);
    EXPECT_EQ(order(), QStringList{"a.xml"});
    EXPECT_FALSE(controller->applicationShouldOpenUntitledFile());
    // The capitals were tried as a document (the fake factory reads only files).
    ASSERT_EQ(alert->shown.size(), 1);
    EXPECT_FALSE(alert->shown.front().contains("Unhandled"));

    alert->shown.clear();
    // A command counts as handled even when its host is unknown, so this is 1 as well, with the
    // alert as the only other effect.
    EXPECT_EQ(controller->openHandedOverDocuments({"quorvel://nope"}, "/"), 1);
    EXPECT_EQ(alert->shown,
              QStringList{"Unhandled Quorvel Control Message | Encountered unhandled \"nope\" message |  |  | "});
}

TEST_F(ServicesTest, LinksOpenedInsideTheProcessReachTheScheme)
{
    untitled();
    ServiceDocument::calls.clear();
    controller->registerURLSchemeHandler();
    EXPECT_TRUE(QDesktopServices::openUrl(QUrl("quorvel://element/book/chapter%5B2%5D")));
    EXPECT_TRUE(QDesktopServices::openUrl(QUrl("quorvel://nope")));
    // The handler is registered for the whole process, so it is removed before the fixture drops
    // the controller it leads to.
    QDesktopServices::unsetUrlHandler("quorvel");
    EXPECT_EQ(ServiceDocument::calls, QStringList{"specification /book/chapter[2] in Untitled"});
    EXPECT_EQ(alert->shown,
              QStringList{"Unhandled Quorvel Control Message | Encountered unhandled \"nope\" message |  |  | "});
}

TEST(InformationPanel, ItsSizeFollowsTheScreenWithAMinimum)
{
    const struct {
        // The large screen gives 0.3 of its width and 0.6 of its height: 576 by 648. The same
        // shares of 800 by 600 would be 240 by 360, both under the minimum of 250 by 425. An empty
        // rectangle gets the minimum too.
        platform::Rect screen;
        QSizeF size;
    } cases[] = {
        {{0, 0, 1920, 1080}, {576, 648}}, {{0, 0, 800, 600}, {250, 425}}, {{}, {250, 425}},  // no screen
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::stringFromRect(c.screen).toStdString());
        EXPECT_EQ(QVInformationPanel::contentSizeForScreen(c.screen), c.size);
    }
}

TEST_F(ServicesTest, AnAlertShowsTheErrorsDescriptionOnlyWhenItHasText)
{
    controller->alertWithMessageTitleDetailsError("Title", "Details", nullptr);
    // A description of nothing but white space has to give the same alert as no error at all, with
    // the details left as they were.
    const platform::Error blank = platform::errorWithDescription("test", 1, " \n\t ");
    controller->alertWithMessageTitleDetailsError("Title", "Details", &blank);
    // The text is trimmed at both ends before it is shown. With empty details it makes up the
    // informative text alone, without a separator left in front.
    const platform::Error text = platform::errorWithDescription("test", 1, "\n line 3: broken \n");
    controller->alertWithMessageTitleDetailsError("Title", "", &text);
    EXPECT_EQ(
        alert->shown,
        (QStringList{"Title | Details | OK |  | ", "Title | Details | OK |  | ", "Title | line 3: broken | OK |  | "}));
}

TEST_F(ServicesTest, TheRangeDebuggingWindowEnablesDescriptionsWithTheirDumpAndFormatsRanges)
{
    QVDebugRangesWindow* window = controller->qvDebugRanges();
    EXPECT_EQ(controller->qvDebugRanges(), window);  // one window
    // Each pair is a dump box and the descriptions box that depends on it. Switching the dump off
    // must also clear the dependent check, or a disabled box would stay checked.
    for (auto [dump, descriptions] :
         {std::pair{window->dumpElementRanges(), window->printElementDescriptions()},
          std::pair{window->dumpNodeDictionary(), window->printNodeDictionaryNodeDescriptions()}}) {
        EXPECT_FALSE(descriptions->isEnabled());
        dump->setChecked(true);
        EXPECT_TRUE(descriptions->isEnabled());
        descriptions->setChecked(true);
        dump->setChecked(false);
        EXPECT_FALSE(descriptions->isEnabled());
        EXPECT_FALSE(descriptions->isChecked());
    }

    QVRange range = QVMakeRange(3, 12);
    range.firstAdjustment = 4;
    range.alwaysMergeOnOverlap = true;
    range.adjustLength = true;
    // The first two numbers are the location and length, the 4 is firstAdjustment, and each flag
    // that is set adds its name at the end.
    EXPECT_EQ(QVDebugRangesWindow::dumpQVRangeDescription(range, "<r/>"),
              "  range: { 3, 12, 0x0, 4, AlwaysMergeOnOverlap, AdjustLength}; node: <r/>");
    // With a null node text the "; node:" part is left out.
    EXPECT_EQ(QVDebugRangesWindow::dumpRangeDescription({7, 2}, QString()), "  range: {7, 2}");
    // A null dictionary is accepted and gives one line that says so, with the given name in front.
    EXPECT_EQ(QVDebugRangesWindow::dumpRangeDictionaryNamedPrintNodeDescriptions(nullptr, "Parse", false),
              QStringList{"Parse node dictionary is null"});
    window->close();
}
