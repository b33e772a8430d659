// What every fuzz target shares: a process set up as the editor's is (isolated user folders,
// an offscreen Qt application, the parser installed into the model), with every internal-error
// report and every resource outside the test fixtures turned into something a fuzzer notices
// or cannot reach.
//
// A target calls QuorvelFuzz::initialise() from LLVMFuzzerInitialize and
// QuorvelFuzz::finishInput() at the end of each input. Single-threaded use only: libFuzzer runs
// one input at a time on the main thread.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

namespace QuorvelFuzz {

// Once per process, before the first input: user folders in a temporary folder, an offscreen
// QGuiApplication, test preferences, the parser, and these guards:
//   - an internal-error report (a tree out of step with its text, a caught exception, ...) or
//     an error presented to the user prints the record and aborts, so libFuzzer keeps the input;
//   - the resource cache's delegate answers every URL outside tests/data with an empty text, so
//     no input makes the process download or read files elsewhere;
//   - only error lines of the log reach standard error (all of them with QUORVEL_FUZZ_LOG set).
void initialise(int* argc, char*** argv);

// Runs the main thread's pending events (notifications posted by the resource cache), so that
// they do not pile up over millions of inputs.
void finishInput();

// The input read as UTF-8 (invalid sequences become U+FFFD), as the editor holds a text.
QString textOf(const uint8_t* data, size_t size);

// A file URL inside tests/data/parser, so that relative references in an input reach the
// fixtures there and nothing else.
QString fixtureURLString(const char* fileName);

}  // namespace QuorvelFuzz
