// A compact text form of a grammar, for tests and diagnostics (the same grammar always prints
// the same text; nothing of the printing depends on addresses):
//
//   grammar      one "name = body" line per define, in component order
//   element      element NAME { child }         attribute  attribute NAME { child }
//   NAME         prefix:local, {namespace}local without a prefix, or local; * for any name
//   group        (a, b)    choice (a | b)    interleave (a & b)
//   repeats      x+  x*  x?      mixed { x }   list { x }
//   ref          the define's name; parent name; external "href"
//   data         xsd:type for the XML Schema datatypes, else {library}type; value "text"
//   leaves       text  empty  notAllowed
#pragma once

#include "Converter/Pattern/TRPatternForward.h"

#include <QString>

class TRGrammarPrinter {
public:
    static QString print(TRPattern& pattern);
};
