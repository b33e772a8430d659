// The start-up check of the schema completion walk: compiles a small schema, runs the walk on a
// small document and compares every field it reads through libxml2's private layouts (import
// buckets, attribute uses) and the automaton callback with what that schema says. A Debian
// update that changed a layout under the same version number shows here, before any user
// document is completed.
#pragma once

#include <QString>

namespace platform::libxml {

class SchemaCompletionSelfTest {
public:
    // Empty when the walk answered as expected; otherwise what went wrong.
    static QString run();
};

}  // namespace platform::libxml
