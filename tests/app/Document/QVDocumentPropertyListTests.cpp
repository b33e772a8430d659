// Property-list documents: binary, XML and OpenStep lists open as XML property-list text and go
// back in their own form (checked with Python's plistlib); text that is no list opens as text.
#include "DocumentTestSupport.h"

#include "QVServices/QVErrorRecoveryAttempter.h"
#include "platform/plist/PropertyListSerialization.h"

using namespace DocumentTest;

namespace {

// plistlib writes {"Name": "Zoë 𝄞", "Count": 3, "List": [true, 1.5]} in the form asked for.
const char* WriteSample =
    "import plistlib,sys\n"
    "v={'Name':'Zo\\u00eb \\U0001D11E','Count':3,'List':[True,1.5]}\n"
    "plistlib.dump(v,open(sys.argv[1],'wb'),fmt=plistlib.FMT_XML if sys.argv[2]=='xml' else plistlib.FMT_BINARY)\n";
// plistlib reads a file and prints its form and the value's repr.
const char* ReadBack = "import plistlib,sys\n"
                       "d=open(sys.argv[1],'rb').read()\n"
                       "v=plistlib.loads(d)\n"
                       "print('binary' if d.startswith(b'bplist') else 'xml', sorted(v.items()))\n";

}  // namespace

// Takes each form through the whole circle: plistlib writes it, the document opens it as XML text,
// one value is edited, the document saves, and plistlib reads the result. The outside reader keeps
// a mistake shared by our own reader and writer from cancelling itself out.
TEST(DocumentPropertyList, BinaryAndXMLListsOpenAsXMLTextAndSaveBackInTheirOwnForm)
{
    if (python().isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    QTemporaryDir dir;
    // The form string serves three times: as the argument that selects plistlib's format, as the
    // file's base name and as the first word ReadBack prints.
    for (const auto& [form, format] : {std::pair{QStringLiteral("binary"), QVDocumentFormatBinaryPropertyList},
                                       std::pair{QStringLiteral("xml"), QVDocumentFormatXMLPropertyList}}) {
        SCOPED_TRACE(form.toStdString());
        const QString path = dir.filePath(form + QStringLiteral(".plist"));
        runPython(QString::fromLatin1(WriteSample), {path, form});
        QVDocument document;
        platform::Error error;
        // Type XML: the bytes themselves say they are a list.
        ASSERT_TRUE(document.initWithContentsOfURLOfTypeError(platform::URL::fileURLWithPath(path), QVDocument::XMLType,
                                                              &error));
        EXPECT_EQ(document.format(), format);
        const QString text = document.XMLText();
        // The same opening is expected for both forms, so a binary list is shown exactly as an XML
        // one would be.
        EXPECT_TRUE(text.startsWith(QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist")));
        // Pins the tab indentation and the line break between key and value, and shows that a
        // character outside the basic plane survives both forms.
        EXPECT_TRUE(text.contains(QStringLiteral("\t<key>Name</key>\n\t<string>Zoë 𝄞</string>\n")));
        // Works on a copy because replace() changes the string it is called on. The edit proves
        // that saving parses the current text and does not write back the bytes that were read.
        document.setXMLText(
            QString(text).replace(QStringLiteral("<integer>3</integer>"), QStringLiteral("<integer>4</integer>")));
        ASSERT_TRUE(document.saveDocument(&error)) << error.description().toStdString();
        // ReadBack sorts the items, so the order of keys in the file does not matter. For the
        // binary pass the expected line is: binary [('Count', 4), ('List', [True, 1.5]), ('Name',
        // 'Zoë 𝄞')]. trimmed() drops the newline that print adds.
        EXPECT_EQ(runPython(QString::fromLatin1(ReadBack), {path}).trimmed(),
                  (form + QStringLiteral(" [('Count', 4), ('List', [True, 1.5]), ('Name', 'Zoë 𝄞')]")).toUtf8());
    }
}

// The requested type decides here: the same bytes are converted to XML when a property list is
// asked for and left alone when XML is.
TEST(DocumentPropertyList, OpenStepListsOpenOnlyForThePropertyListType)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.plist"));
    const QByteArray openStep = "{ Name = \"Zo\\u00EB\"; List = (a, b); }\n";
    writeFile(path, openStep);
    const platform::URL url = platform::URL::fileURLWithPath(path);

    QVDocument asList;
    ASSERT_TRUE(asList.initWithContentsOfURLOfTypeError(url, QVDocument::PropertyListType, nullptr));
    EXPECT_EQ(asList.format(), QVDocumentFormatOtherPropertyList);
    EXPECT_TRUE(asList.XMLText().contains(QStringLiteral("<key>Name</key>\n\t<string>Zoë</string>")));
    // Saved as its XML text.
    ASSERT_TRUE(asList.saveDocument());
    // Unlike binary and XML lists, an OpenStep list changes form on its first save: the braces are
    // gone and the file holds the XML.
    EXPECT_EQ(QString::fromUtf8(readFile(path)), asList.XMLText());

    // The same bytes as an XML document (and any text that merely parses as a list) stay text.
    writeFile(path, openStep);
    for (const QByteArray& text : {openStep, QByteArray("just-one-word"), QByteArray("\"a quoted line\"")}) {
        SCOPED_TRACE(text.toStdString());
        writeFile(path, text);
        QVDocument asText;
        ASSERT_TRUE(asText.initWithContentsOfURLOfTypeError(url, QVDocument::XMLType, nullptr));
        EXPECT_EQ(asText.format(), QVDocumentFormatText);
        EXPECT_EQ(asText.XMLText(), QString::fromUtf8(text));
        ASSERT_TRUE(asText.saveDocument());
        EXPECT_EQ(readFile(path), text);
    }
}

TEST(DocumentPropertyList, AListThatNoLongerParsesFailsWith512AndTheReason)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.plist"));
    // Built with the platform's own serializer, so this test also runs where Python is not
    // installed.
    const QByteArray binary = platform::plist::dataWithPropertyList(
        platform::plist::Value::dictionary({{QStringLiteral("a"), platform::plist::Value::integer(1)}}),
        platform::plist::Format::Binary, nullptr);
    writeFile(path, binary);
    QVDocument document;
    ASSERT_TRUE(document.initWithContentsOfURLOfTypeError(platform::URL::fileURLWithPath(path),
                                                          QVDocument::PropertyListType, nullptr));
    // A precondition for the rest: the save below fails only because the format requires the text
    // to parse as a list.
    ASSERT_EQ(document.format(), QVDocumentFormatBinaryPropertyList);
    // <bogus/> is well-formed XML but no property-list element, so the failure comes from the list
    // parser and not from the XML syntax.
    document.setXMLText(
        QString(document.XMLText()).replace(QStringLiteral("<integer>1</integer>"), QStringLiteral("<bogus/>")));
    platform::Error error;
    EXPECT_FALSE(document.saveDocument(&error));
    EXPECT_EQ(error.domain, QVErrorDomain);
    EXPECT_EQ(error.code, 512);
    const QString suggestion = error.userInfo.value(platform::LocalizedRecoverySuggestionKey).toString();
    // The comparison stops after "(line", leaving the exact position open. The check on the ending
    // begins with the full stop that closes the parser's reason.
    EXPECT_TRUE(suggestion.startsWith(QStringLiteral("It does not conform to the Apple Property List DTD and so could "
                                                     "not be saved in Property List format. The issue that must be "
                                                     "corrected is:\n\nEncountered the unknown element <bogus> (line")))
        << suggestion.toStdString();
    EXPECT_TRUE(
        suggestion.endsWith(QStringLiteral(".\n\nCorrect the document and choose Save again, or else choose Save "
                                           "As and select Text as the format.")));
    // The text is parsed before anything is written, so the binary list on disk is still byte for
    // byte the one created above.
    EXPECT_EQ(readFile(path), binary);
    // Saved as text, it goes out as the text it is.
    document.setFormat(QVDocumentFormatText);
    ASSERT_TRUE(document.saveDocument(&error));
    // The same text, <bogus/> included, now reaches the file, because the text format does not
    // require a valid list.
    EXPECT_EQ(QString::fromUtf8(readFile(path)), document.XMLText());
}

// Compares two entry points. Reading explicitly as a property list reports an error for anything
// else, while reading by type treats a failed list parse as a reason to keep the text.
TEST(DocumentPropertyList, NotAListGivesError259)
{
    QVDocument document;
    platform::Error error;
    EXPECT_FALSE(document.readFromPropertyListDataError("<doc/>", &error));
    EXPECT_EQ(error.domain, QVErrorDomain);
    EXPECT_EQ(error.code, 259);
    EXPECT_EQ(error.localizedFailureReason(), QStringLiteral("It is not a valid Property List."));
    EXPECT_EQ(error.userInfo.value(platform::LocalizedRecoverySuggestionKey).toString(),
              QStringLiteral("This document doesn't conform to either the binary or XML Apple Property List formats."));
    // A broken XML list read as a document falls back to its text.
    ASSERT_TRUE(
        document.readFromDataOfTypeError("<plist><dict><key>a</key></dict></plist>", QVDocument::XMLType, &error));
    // The key has no value, so the input looks like a list but does not parse as one. The read
    // still succeeds, with the text exactly as it was given.
    EXPECT_EQ(document.format(), QVDocumentFormatText);
    EXPECT_EQ(document.XMLText(), QStringLiteral("<plist><dict><key>a</key></dict></plist>"));
}
