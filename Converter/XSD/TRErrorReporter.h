// The converter's reporter of problems in its input: one per conversion. Every report is one
// information-level line of the process log ("input warning - <key>/<location>..." or
// "input error - ..."); the key itself is the message. Errors also set hadError, which never
// resets; the converter's entry point tests it after each stage and answers no schemas when
// it is set. Warnings change nothing but the log.
//
// The location stands last in each operation but is printed right after the key; an absent
// one prints "(null)". Arguments are printed as given.
//
// Threads: used only on its conversion's thread; no lock.
#pragma once

#include "Converter/Base/TRSourceLocation.h"

#include <QString>

#include <memory>

class TRErrorReporter {
public:
    static std::shared_ptr<TRErrorReporter> errorReporter() { return std::make_shared<TRErrorReporter>(); }

    void errorWithKeySourceLocation(const QString& key, const TRSourceLocationPtr& location);
    void errorWithKeyArgSourceLocation(const QString& key, const QString& arg, const TRSourceLocationPtr& location);
    void errorWithKeyArgArgSourceLocation(const QString& key, const QString& arg1, const QString& arg2,
                                          const TRSourceLocationPtr& location);
    void warningWithKeySourceLocation(const QString& key, const TRSourceLocationPtr& location);
    void warningWithKeyArgSourceLocation(const QString& key, const QString& arg,
                                         const TRSourceLocationPtr& location);
    void warningWithKeyArgArgSourceLocation(const QString& key, const QString& arg1, const QString& arg2,
                                            const TRSourceLocationPtr& location);

    bool hadError() const { return m_hadError; }

private:
    bool m_hadError = false;
};

using TRErrorReporterPtr = std::shared_ptr<TRErrorReporter>;
