// What the namespace manager knows of one element name or one attribute name.
#pragma once

#include "Converter/Namespace/TRNamespaceStructure.h"

struct TRNameInfo {
    // The strongest kind of occurrence seen so far; it only rises.
    enum Occurrence : int {
        NotSeen = 0,
        Nested = 1,    // inside the content of another element
        TopLevel = 2,  // at the top of a document's content
        Moved = 3,     // moved into the document of its own namespace
        Root = 4,      // an outermost element of a root declaration
    };
    int occur = NotSeen;
    // The declaration that gets the name's global declaration; null when none can.
    TRStructurePtr globalType;
};
