// Touched once by the application at start-up so that the XML library is loaded; its class
// set-up has nothing to do.
#pragma once

class QVXMLInitialise {
public:
    static void initialize() {}
};
