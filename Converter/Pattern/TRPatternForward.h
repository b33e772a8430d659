// Forward declarations and the owning-pointer and list types of the pattern model.
//
// Every model object is held by std::shared_ptr; a list field holds its list through a
// std::shared_ptr as well, so that a shallow copy shares the very same list (appending to
// the copy's list appends to the original's).
#pragma once

#include <memory>
#include <vector>

class TRAnnotated;
class TRContext;

class TRAttributeAnnotation;
class TRAnnotationChild;
class TRComment;
class TRElementAnnotation;
class TRTextAnnotation;

class TRPattern;
class TRUnaryPattern;
class TROneOrMorePattern;
class TRZeroOrMorePattern;
class TROptionalPattern;
class TRListPattern;
class TRMixedPattern;
class TRNameClassedPattern;
class TRElementPattern;
class TRAttributePattern;
class TRCompositePattern;
class TRChoicePattern;
class TRGroupPattern;
class TRInterleavePattern;
class TRAbstractRefPattern;
class TRRefPattern;
class TRParentRefPattern;
class TRExternalRefPattern;
class TRGrammarPattern;
class TRDataPattern;
class TRValuePattern;
class TRTextPattern;
class TREmptyPattern;
class TRNotAllowedPattern;
class TRParam;

class TRNameClass;
class TRNameNameClass;
class TROpenNameClass;
class TRAnyNameNameClass;
class TRNamespaceNameNameClass;
class TRChoiceNameClass;

class TRComponent;
class TRDefineComponent;
class TRDivComponent;
class TRIncludeComponent;
class TRCombine;

class TRSchemaCollection;
class TRSchemaDocument;

using TRPatternPtr = std::shared_ptr<TRPattern>;
using TRPatternList = std::vector<TRPatternPtr>;
using TRNameClassPtr = std::shared_ptr<TRNameClass>;
using TRNameClassList = std::vector<TRNameClassPtr>;
using TRComponentPtr = std::shared_ptr<TRComponent>;
using TRComponentList = std::vector<TRComponentPtr>;
using TRParamList = std::vector<std::shared_ptr<TRParam>>;
using TRCommentList = std::vector<std::shared_ptr<TRComment>>;
using TRAttributeAnnotationList = std::vector<std::shared_ptr<TRAttributeAnnotation>>;
using TRAnnotationChildList = std::vector<std::shared_ptr<TRAnnotationChild>>;
