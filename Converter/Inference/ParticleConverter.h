// Turns inferred particles into patterns for grammar construction (TRInferrer).
//
//   element      a ref to the name's define when the name is multiply referenced (queueing
//                the define), else the element pattern built in place
//   sequence     a group; nested sequences flatten into it
//   choice       a choice; nested choices flatten into it; members sorted (PatternComparator);
//                an empty member makes it optional (one-or-more members become zero-or-more
//                instead, when there are any)
//   one-or-more  a one-or-more pattern
//   empty, text  an empty or text pattern
//
// A particle nests as deep as its content model is long, and elements built in place nest as
// deep as the document; the conversion keeps its own stack of frames instead of recursing.
// An element name met again while it is being built in place becomes a reference (only an
// inconsistent schema can do that).
#pragma once

#include "Converter/Base/TRName.h"
#include "Converter/Base/TROrderedSet.h"
#include "Converter/Inference/TRParticleVisitor.h"
#include "Converter/Pattern/TRPatternForward.h"

#include <QString>

#include <vector>

class TRInferrer;
class TRParticle;
class TRBinaryParticle;
class TRCompositePattern;

class ParticleConverter : private TRParticleVisitor<bool> {
public:
    // `inferrer` owns the converter.
    explicit ParticleConverter(TRInferrer& inferrer);
    ~ParticleConverter() override;

    // The pattern of `particle`; null for null.
    TRPatternPtr convert(const TRParticle* particle);
    // The element pattern of a declared name, built in place (its content converted).
    TRPatternPtr convertElement(const TRName& name);

    // Replaces one-or-more members by zero-or-more ones; the composite, normalised, when any
    // was replaced; otherwise an optional pattern around it, normalised.
    static TRPatternPtr makeOptional(const std::shared_ptr<TRCompositePattern>& composite);
    // Appends `child` to `children`; a group contributes its members.
    static void addGroupForChildToChildren(const TRPatternPtr& child, TRPatternList& children);
    // Appends `child` to `children`; a choice contributes its members.
    static void addChoicesForChildToChildren(const TRPatternPtr& child, TRPatternList& children);

private:
    enum class FrameKind { Sequence, Choice, OneOrMore, Element };
    struct Frame;

    // Each visit either sets m_value (a leaf) and answers true, or pushes a frame and answers
    // false.
    bool visitElement(const TRElementParticle& particle) override;
    bool visitChoice(const TRChoiceParticle& particle) override;
    bool visitSequence(const TRSequenceParticle& particle) override;
    bool visitEmpty(const TREmptyParticle& particle) override;
    bool visitText(const TRTextParticle& particle) override;
    bool visitOneOrMore(const TROneOrMoreParticle& particle) override;

    void begin(const TRParticle& particle);
    void beginElement(const TRName& name);
    TRPatternPtr run();
    void advance();
    void advanceElement();
    TRPatternPtr finishChoice(const std::shared_ptr<TRCompositePattern>& choice);

    TRInferrer& m_inferrer;
    std::vector<Frame> m_frames;
    // The result of the conversion finished last.
    TRPatternPtr m_value;
    // Names whose element patterns are being built in place.
    TROrderedSet<TRName> m_building;
};
