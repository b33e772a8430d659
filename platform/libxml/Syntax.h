// The syntax tests of libxml2 that code outside the layer relies on, so that what it decides
// agrees with what libxml2 later accepts (the converter's name classes and anyURI values).
//
// Pure functions; any thread.
#pragma once

#include <QByteArray>

namespace platform::libxml {

class Syntax {
public:
    // The character classes of XML 1.0 (Second Edition), Appendix B, as libxml2 answers them,
    // for a Unicode scalar value.
    static bool isBaseChar(unsigned int c);
    static bool isIdeographic(unsigned int c);
    static bool isDigit(unsigned int c);
    static bool isCombining(unsigned int c);
    static bool isExtender(unsigned int c);

    // Whether libxml2's URI parser (xmlParseURI) reads `bytes` as a URI reference.
    static bool parsesAsURI(const QByteArray& bytes);
};

}  // namespace platform::libxml
