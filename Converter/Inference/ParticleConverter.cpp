/*
 * Converts a particle tree with a stack of frames. begin() dispatches a particle through the
 * visitor, which either leaves a finished pattern in m_value or pushes a frame; advance() then
 * steps the top frame until the stack is back at the height where the call started. m_value is the
 * one channel from a child to its parent, so a step must take the value before it begins the next
 * child. m_building follows the element frames and turns a nested use of an open name into a
 * reference.
 */
#include "Converter/Inference/ParticleConverter.h"

#include "Converter/Inference/PatternComparator.h"
#include "Converter/Inference/TRInferrer.h"
#include "Converter/Inference/TRParticles.h"
#include "Converter/Pattern/TRPatterns.h"

#include <algorithm>

// Holds a raw particle pointer, so the particle tree must stay alive until its frames are popped.
// Fields that a kind does not need stay null or empty.
struct ParticleConverter::Frame {
    FrameKind kind;
    const TRParticle* particle = nullptr;  // the sequence, choice or one-or-more converted
    // Counts the advances made: a sequence or choice begins child1 at 0, child2 at 1 and finishes
    // at 2; the other kinds finish at 1.
    int step = 0;
    std::shared_ptr<TRCompositePattern> composite;  // the group or choice being filled
    TRName name;                                     // the element built in place
    std::shared_ptr<TRElementDeclaration> declaration;
};

ParticleConverter::ParticleConverter(TRInferrer& inferrer) : m_inferrer(inferrer) {}

// Defined here because destroying m_frames needs the complete Frame, which the header only
// declares.
ParticleConverter::~ParticleConverter() = default;

TRPatternPtr ParticleConverter::convert(const TRParticle* particle)
{
    if (!particle)
        return nullptr;
    // Frames below this height belong to a conversion already under way, so a nested call on the
    // same converter leaves them alone.
    const std::size_t base = m_frames.size();
    begin(*particle);
    while (m_frames.size() > base)
        advance();
    return std::move(m_value);
}

TRPatternPtr ParticleConverter::convertElement(const TRName& name)
{
    const std::size_t base = m_frames.size();
    beginElement(name);
    while (m_frames.size() > base)
        advance();
    return std::move(m_value);
}

void ParticleConverter::begin(const TRParticle& particle)
{
    m_value.reset();
    particle.accept(static_cast<TRParticleVisitor<bool>&>(*this));
}

void ParticleConverter::beginElement(const TRName& name)
{
    m_building.insert(name);
    m_frames.push_back(Frame{FrameKind::Element, nullptr, 0, nullptr, name, nullptr});
}

bool ParticleConverter::visitElement(const TRElementParticle& particle)
{
    const TRName& name = particle.name();
    // convertElement() does not pass through this test, so a multiply referenced name can still
    // have its own pattern built.
    if (m_inferrer.isMultiplyReferenced(name) || m_building.contains(name)) {
        m_value = m_inferrer.referenceToElement(name);
        return true;
    }
    beginElement(name);
    return false;
}

bool ParticleConverter::visitChoice(const TRChoiceParticle& particle)
{
    m_frames.push_back(Frame{FrameKind::Choice, &particle, 0, TRChoicePattern::choicePattern(), TRName(), nullptr});
    return false;
}

bool ParticleConverter::visitSequence(const TRSequenceParticle& particle)
{
    m_frames.push_back(Frame{FrameKind::Sequence, &particle, 0, TRGroupPattern::groupPattern(), TRName(), nullptr});
    return false;
}

bool ParticleConverter::visitOneOrMore(const TROneOrMoreParticle& particle)
{
    m_frames.push_back(Frame{FrameKind::OneOrMore, &particle, 0, nullptr, TRName(), nullptr});
    return false;
}

bool ParticleConverter::visitEmpty(const TREmptyParticle&)
{
    m_value = TREmptyPattern::emptyPattern();
    return true;
}

bool ParticleConverter::visitText(const TRTextParticle&)
{
    m_value = TRTextPattern::textPattern();
    return true;
}

// One step of the frame on top: it takes the value its last step produced, then either
// begins its next child (a leaf sets m_value at once, anything else pushes a frame) or
// finishes (sets m_value and pops). The frame is not used after begin(): begin may push.
void ParticleConverter::advance()
{
    Frame& frame = m_frames.back();
    if (frame.kind == FrameKind::Element) {
        advanceElement();
        return;
    }
    if (frame.kind == FrameKind::OneOrMore) {
        if (frame.step++ == 0) {
            begin(*static_cast<const TROneOrMoreParticle*>(frame.particle)->child());
            return;
        }
        m_value = TROneOrMorePattern::oneOrMorePatternWithChild(std::move(m_value));
        m_frames.pop_back();
        return;
    }
    const auto* binary = static_cast<const TRBinaryParticle*>(frame.particle);
    const bool isChoice = frame.kind == FrameKind::Choice;
    // At step 0 no child has been converted yet. For sequence(sequence(a, b), c) the inner group
    // arrives at step 1 and contributes a and b, c arrives at step 2, and the result is one group
    // of three.
    if (frame.step > 0) {
        if (isChoice)
            addChoicesForChildToChildren(m_value, frame.composite->children());
        else
            addGroupForChildToChildren(m_value, frame.composite->children());
    }
    switch (frame.step++) {
    case 0:
        begin(*binary->child1());
        return;
    case 1:
        begin(*binary->child2());
        return;
    default:
        break;
    }
    // Moved out first, because pop_back() destroys the frame that holds it.
    const std::shared_ptr<TRCompositePattern> composite = std::move(frame.composite);
    m_frames.pop_back();
    m_value = isChoice ? finishChoice(composite) : TRPatternPtr(composite);
}

void ParticleConverter::advanceElement()
{
    Frame& frame = m_frames.back();
    if (frame.step++ == 0) {
        frame.declaration = m_inferrer.schema()->elementDeclarationWithName(frame.name);
        if (frame.declaration && frame.declaration->contentModel()) {
            // This local pointer ends with the step, while frames pushed by begin() keep raw
            // pointers into the content, so the declaration held in the frame must go on owning
            // its content model until they are done.
            const TRParticlePtr content = frame.declaration->contentModel();
            begin(*content);
            return;
        }
        m_value = m_inferrer.simpleContentForDeclaration(frame.name, frame.declaration.get());
        return;
    }
    m_value = m_inferrer.elementPatternWithNameContent(frame.name, frame.declaration.get(), std::move(m_value));
    // The name stays marked until its whole content is converted, and is removed before the pop
    // that destroys frame.name.
    m_building.remove(frame.name);
    m_frames.pop_back();
}

TRPatternPtr ParticleConverter::finishChoice(const std::shared_ptr<TRCompositePattern>& choice)
{
    TRPatternList& members = choice->children();
    // Elements b and a of one namespace with an empty member sort to a, b, empty; the empty one is
    // then erased and the rest made optional.
    std::stable_sort(members.begin(), members.end(), [](const TRPatternPtr& a, const TRPatternPtr& b) {
        return PatternComparator::comparePatternToPattern(*a, *b) < 0;
    });
    const auto empty = std::find_if(members.begin(), members.end(), [](const TRPatternPtr& member) {
        return dynamic_cast<const TREmptyPattern*>(member.get()) != nullptr;
    });
    if (empty == members.end())
        return choice;
    members.erase(empty);
    return makeOptional(choice);
}

TRPatternPtr ParticleConverter::makeOptional(const std::shared_ptr<TRCompositePattern>& composite)
{
    bool replaced = false;
    // A choice can match nothing as soon as one member can, so a choice of a and one-or-more b
    // becomes a and zero-or-more b, with no optional around it. The composite passed in is itself
    // changed.
    for (TRPatternPtr& member : composite->children()) {
        if (const auto* repeat = dynamic_cast<const TROneOrMorePattern*>(member.get())) {
            member = TRZeroOrMorePattern::zeroOrMorePatternWithChild(repeat->child());
            replaced = true;
        }
    }
    if (replaced)
        return TRInferrer::normalizePattern(composite);
    return TROptionalPattern::optionalPatternWithChild(TRInferrer::normalizePattern(composite));
}

void ParticleConverter::addGroupForChildToChildren(const TRPatternPtr& child, TRPatternList& children)
{
    if (const auto* group = dynamic_cast<const TRGroupPattern*>(child.get()))
        children.insert(children.end(), group->children().begin(), group->children().end());
    else
        children.push_back(child);
}

void ParticleConverter::addChoicesForChildToChildren(const TRPatternPtr& child, TRPatternList& children)
{
    if (const auto* choice = dynamic_cast<const TRChoicePattern*>(child.get()))
        children.insert(children.end(), choice->children().begin(), choice->children().end());
    else
        children.push_back(child);
}
