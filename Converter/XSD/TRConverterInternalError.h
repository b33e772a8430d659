// Thrown after an internal error of the converter was reported (QVReportInternalError): it
// ends this conversion only. The converter's entry point catches it and answers no schemas;
// the process, with its open documents, goes on.
#pragma once

#include <stdexcept>

class TRConverterInternalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
