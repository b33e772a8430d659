// Forward declarations and the pointer and list types of the XML Schema model.
//
// Values of the model (particles, attribute uses, simple types, facets, complex types,
// wildcards, annotations) are immutable and held as std::shared_ptr<const T>; their lists
// are immutable too and held through a std::shared_ptr<const std::vector<...>>, so that a
// transformer can tell "the same list" from an equal one by pointer. Schema documents are
// held by handles (TRXSDSchemaPtr, see TRXSDSchemaContext); top-level items are mutable
// objects held by std::shared_ptr<T>.
#pragma once

#include <memory>
#include <vector>

class TRAnnotation;
class TRLocated;
class TRXSDAnnotated;

class TRXSDSchema;
class TRXSDSchemaContext;
class TRTopLevel;
class TRDefinition;
class TRGroupDefinition;
class TRAttributeGroupDefinition;
class TRSimpleTypeDefinition;
class TRRootDeclaration;
class TRInclude;
class TRXSDComment;

class TROccurs;
class TRXSDParticle;
class TRElement;
class TRWildcardElement;
class TRGroupRef;
class TRXSDParticleRepeat;
class TRXSDParticleGroup;
class TRXSDParticleSequence;
class TRXSDParticleChoice;
class TRXSDParticleAll;
class TRStructure;

class TRAttributeUse;
class TRSingleAttributeUse;
class TRAttribute;
class TROptionalAttribute;
class TRAttributeGroup;
class TRAttributeUseChoice;
class TRAttributeGroupRef;
class TRWildcardAttribute;

class TRSimpleType;
class TRSimpleTypeRestriction;
class TRSimpleTypeUnion;
class TRSimpleTypeList;
class TRSimpleTypeRef;
class TRFacet;

class TRComplexType;
class TRComplexTypeAllowedContent;
class TRComplexTypeComplexContent;
class TRComplexTypeComplexContentExtension;
class TRComplexTypeSimpleContent;
class TRComplexTypeSimpleContentExtension;
class TRComplexTypeNotAllowedContent;

class TRWildcard;

using TRAnnotationPtr = std::shared_ptr<const TRAnnotation>;

using TRXSDSchemaPtr = std::shared_ptr<TRXSDSchema>;
using TRTopLevelPtr = std::shared_ptr<TRTopLevel>;
using TRTopLevelList = std::vector<TRTopLevelPtr>;

using TRXSDParticlePtr = std::shared_ptr<const TRXSDParticle>;
using TRXSDParticleList = std::vector<TRXSDParticlePtr>;
using TRXSDParticleListPtr = std::shared_ptr<const TRXSDParticleList>;

using TRAttributeUsePtr = std::shared_ptr<const TRAttributeUse>;
using TRAttributeUseList = std::vector<TRAttributeUsePtr>;
using TRAttributeUseListPtr = std::shared_ptr<const TRAttributeUseList>;
using TRAttributePtr = std::shared_ptr<const TRAttribute>;

using TRSimpleTypePtr = std::shared_ptr<const TRSimpleType>;
using TRSimpleTypeMemberList = std::vector<TRSimpleTypePtr>;
using TRSimpleTypeMemberListPtr = std::shared_ptr<const TRSimpleTypeMemberList>;
using TRFacetPtr = std::shared_ptr<const TRFacet>;
using TRFacetList = std::vector<TRFacetPtr>;

using TRComplexTypePtr = std::shared_ptr<const TRComplexType>;
using TRWildcardPtr = std::shared_ptr<const TRWildcard>;
