// The grammar analysis's record of one define name: whether its components are gathered,
// and what was gathered (the first body, or the combining wrapper once a second body joins).
#pragma once

#include "Converter/Pattern/TRCompositePattern.h"
#include "Converter/Pattern/TRDefineComponent.h"

#include <QtGlobal>

struct TRDefine {
    enum Status : quint64 {
        Keep = 0,     // components of this name are gathered (a new record)
        Ignore = 1,   // a component was met while the name was not kept
        Require = 2,  // an include's overriding define replaces this name while the included document is read
    };

    quint64 status = Keep;
    bool hadImplicit = false;                       // a component without combine method was gathered
    const TRCombine* combine = nullptr;             // adopted from the first component that had one
    TRPatternPtr pattern;                           // the first body, then the wrapper
    std::shared_ptr<TRCompositePattern> wrapper;    // choice or interleave, made when combine is adopted
    std::shared_ptr<TRDefineComponent> head;        // the component whose body was gathered first
};
