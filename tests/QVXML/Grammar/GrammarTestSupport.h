// Helpers of the grammar tests: the XML library set up as the application sets it up (parser,
// entity loader, built-in catalog to Debian's copies of the standard grammars), documents
// parsed from a text and a URL, the problems of an error record, and the problems xmllint
// reports for the same file.
#pragma once

#include "QVXML/Model/QVXMLDocument.h"
#include "QVXML/Model/QVXMLNodeRef.h"
#include "platform/Error.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace GrammarTest {

// Call in every test's set-up: the set-up is made once per process, the entity loader put
// back every time.
void setUpXMLLibrary();

// The model of `text` parsed as coming from `url` (may be null), with its text kept.
QVXMLRef<QVXMLDocument> parsedDocument(const QString& text, const platform::URL& url = platform::URL());
QVXMLRef<QVXMLDocument> parsedFile(const QString& path);

struct Problem {
    QString kind;
    qint64 line = 0;    // 0: none
    qint64 column = 0;  // 0: none
    QString file;       // the URL text, empty for none
    QString message;
};
std::vector<Problem> problemsOf(const platform::Error& record);
// "<line>: <message>" per problem of the given kinds (all kinds when empty), sorted.
QStringList lineMessages(const platform::Error& record, const QStringList& kinds = {});

// "<line>: <message>" of every validity problem xmllint reports for `path` when run with
// `arguments` (--nonet and --noout are added), sorted.
QStringList xmllintLineMessages(const QStringList& arguments, const QString& path);

// Both lists of "<line>: <message>" (sorted) name the same lines, as many of them, and each
// of `ours` is a whole message of `xmllint`'s on that line or its beginning (the record cuts
// messages at 1,023 bytes); an empty text when they do, else what differs.
QString differencesFromXmllint(const QStringList& ours, const QStringList& xmllint);

// tests/data/grammar/<name>
QString fixture(const QString& name);
platform::URL fixtureURL(const QString& name);

}  // namespace GrammarTest
