// Any name, minus the exception's names.
#pragma once

#include "Converter/Pattern/TROpenNameClass.h"

// Keeps the exception in the open base class and adds only the dispatch step that leads a name
// class visitor to visitAnyName.
class TRAnyNameNameClass : public TROpenNameClass {
public:
    explicit TRAnyNameNameClass(TRNameClassPtr except = nullptr) : TROpenNameClass(std::move(except)) {}

protected:
    void acceptVisitSite(TRNameClassVisitSite& site) override { site.visit(*this); }
};
