/*
 * Checks which paths may be loaded and how a loaded library is used. Refused paths must give a
 * null handle and a message that begins with the path. The accepted one goes through open, symbol
 * lookup, a call and close, in that order, since a function found through the handle may be called
 * only while the library stays loaded.
 */
#include "platform/DynamicLibrary.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::DynamicLibrary;

TEST(DynamicLibrary, OnlyAnAbsolutePathToAFileIsLoaded)
{
    QTemporaryDir folder;
    const QString text = folder.filePath(QStringLiteral("text.so"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a library\n");
    // Closing flushes what QFile has buffered, so the loader meets the text and not an empty file.
    file.close();

    const struct {
        QString path;
        QString message;  // the start of it
    } refused[] = {
        {QStringLiteral("libm.so.6"), QStringLiteral("libm.so.6: not an absolute path to an existing file")},
        {QStringLiteral("../libm.so.6"), QStringLiteral("../libm.so.6: not an absolute path to an existing file")},
        {QStringLiteral(""), QStringLiteral(": not an absolute path to an existing file")},
        {folder.path(), folder.path() + QStringLiteral(": not an absolute path to an existing file")},
        {text, text + QStringLiteral(": ")},  // the loader's own words follow
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.path.toStdString());
        QString message;
        EXPECT_EQ(DynamicLibrary::open(r.path, &message), nullptr);
        EXPECT_TRUE(message.startsWith(r.message)) << message.toStdString();
    }
}

TEST(DynamicLibrary, LoadsAndFindsSymbols)
{
    QString message;
    void* handle = DynamicLibrary::open(QStringLiteral("/lib/x86_64-linux-gnu/libm.so.6"), &message);
    ASSERT_NE(handle, nullptr) << message.toStdString();
    const auto cosine = reinterpret_cast<double (*)(double)>(DynamicLibrary::symbol(handle, "cos"));
    ASSERT_NE(cosine, nullptr);
    // The cosine of 0 is exactly 1, so this comparison needs no tolerance.
    EXPECT_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(DynamicLibrary::symbol(handle, "no_such_symbol_here"), nullptr);
    DynamicLibrary::close(handle);
}
