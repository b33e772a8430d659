// Files, fakes and plistlib for the document tests.
#pragma once

#include "app/Document/QVDocument.h"
#include "app/Document/QVDocumentWindowControllerInterface.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace DocumentTest {

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

inline QString python()
{
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// Runs a Python script with `arguments`; answers its standard output (failure: a test failure).
inline QByteArray runPython(const QString& script, const QStringList& arguments)
{
    QProcess p;
    p.start(python(), QStringList{QStringLiteral("-c"), script} + arguments);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        ADD_FAILURE() << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

// A document window that only holds the text.
class FakeWindowController : public QVDocumentWindowControllerInterface {
public:
    void setFileContents(const QString& text) override { m_text = text; }
    QString XMLText() const override { return m_text; }
    void setXMLText(const QString& text) override { m_text = text; }
    void setSaveInProgress(bool on) override { saveMarks.push_back(on); }
    void updateDocumentHeader() override { ++headerUpdates; }
    std::vector<bool> saveMarks;
    int headerUpdates = 0;

private:
    QString m_text;
};

}  // namespace DocumentTest
